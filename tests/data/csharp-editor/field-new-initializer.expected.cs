namespace Demo
{
    public class Init
    {
        private System.Collections.ArrayList items;
        void Setup() {
            title = "x";
            done = true;
            items = new System.Collections.ArrayList();
        }
    }
}
