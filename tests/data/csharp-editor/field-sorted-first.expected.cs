namespace Demo
{
    public class Methods
    {
        private int count;
        public void Go()
        {
        }
    }
}
