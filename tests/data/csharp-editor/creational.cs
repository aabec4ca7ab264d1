namespace Demo
{
    public class Holder
    {
        public Holder() { }
        ~Holder() { }
    }
}
