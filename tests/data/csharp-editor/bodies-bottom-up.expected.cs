namespace Demo
{
    public class Bodies
    {
        public void First()
        {
            Log("First");
        }

        public void Second() {
            Log("Second");
        }

        void Log(string text)
        {
        }
    }
}
