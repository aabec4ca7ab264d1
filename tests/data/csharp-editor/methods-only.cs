namespace Demo
{
    public class Methods
    {
        public void Go()
        {
        }
    }
}
