namespace Demo
{
    public class Widget
    {
        public static Widget CreateWidget()
        {
            return new Widget();
        }
    }
}
