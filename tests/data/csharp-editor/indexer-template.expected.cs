namespace Demo
{
    public class Basic
    {
        private int size;
        private string[] items;

        public Basic()
        {
            items = new string[10];
        }

        public void Stop()
        {
        }

        public string this[int index] {
            get {
                return items[index];
            }
            set {
                items[index] = value;
            }
        }

    }
}
