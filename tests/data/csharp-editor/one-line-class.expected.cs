namespace Demo
{
    public class Empty {

        public void NewMethod() {
            throw new System.NotImplementedException();
        }

    }
}
