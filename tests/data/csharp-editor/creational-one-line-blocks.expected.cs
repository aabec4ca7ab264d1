namespace Demo
{
    public class Holder
    {
        public Holder() {
            stream = null;
        }
        ~Holder() {
            stream = null;
        }
        private System.IO.Stream stream;
    }
}
