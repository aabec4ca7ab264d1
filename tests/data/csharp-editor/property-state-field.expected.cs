namespace Demo
{
    public class Basic
    {
        private int size;
        private string[] items;

        public Basic()
        {
        }

        public void Stop()
        {
        }

        public int Size {
            get {
                return size;
            }
            set {
                size = value;
            }
        }

    }
}
