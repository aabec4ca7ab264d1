namespace Demo
{
    public class Init
    {
        private string title;
        void Setup() {
            title = "x";
            done = true;
            items = new System.Collections.ArrayList();
        }
    }
}
