namespace Demo
{
    public class Widget
    {
        public static Widget CreateWidget()
        {
            return new Widget();
        }

        public static Widget CreateWidget1() {
            return new Widget();
        }

    }
}
