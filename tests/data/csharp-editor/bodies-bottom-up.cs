namespace Demo
{
    public class Bodies
    {
        public void First()
        {
        }

        public void Second() { }

        void Log(string text)
        {
        }
    }
}
