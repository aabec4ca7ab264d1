namespace Demo
{
    public delegate int Query(object sender, string text);
    public delegate void TNotifyEvent(object sender, int code);

    public class Source
    {
        private int value;
    }
}
