namespace Demo
{
    public class Init
    {
        private bool done;
        void Setup() {
            title = "x";
            done = true;
            items = new System.Collections.ArrayList();
        }
    }
}
