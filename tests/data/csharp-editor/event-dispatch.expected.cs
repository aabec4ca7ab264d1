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

        protected void DoChanged(EventArgs e) {
            if (Changed != null)
                Changed(this, e);
        }
        public event EventHandler Changed;

    }
}
