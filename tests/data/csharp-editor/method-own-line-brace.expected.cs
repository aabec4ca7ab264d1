namespace Demo
{
    public class Basic
    {
        private int size;
        private string[] items;

        public Basic()
        {
        }

        public void Run()
        {
            throw new System.NotImplementedException();
        }

        public void Stop()
        {
        }
    }
}
