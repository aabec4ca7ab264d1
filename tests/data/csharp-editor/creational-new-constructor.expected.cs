namespace Demo
{
    public class Methods
    {

        public Methods() {
            count = 1;
        }
        private int count;

        public void Go()
        {
        }
    }
}
