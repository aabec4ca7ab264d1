namespace Demo
{
    public class Init
    {
        void Setup() {
            title = "x";
            done = true;
            items = new System.Collections.ArrayList();
        }
    }
}
