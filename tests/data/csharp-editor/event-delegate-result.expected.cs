namespace Demo
{
    public delegate int Query(object sender, string text);
    public delegate void TNotifyEvent(object sender, int code);

    public class Source
    {
        private int value;

        protected int DoOnQuery(string text) {
            if (OnQuery != null)
                return OnQuery(this, text);
            else
                return null; // TODO: provide default value
        }
        public event Query OnQuery;

    }
}
