namespace Demo
{
    public class Target
    {
        private int alpha;
#if DEBUG
        private int beta;
#else
        private int beta = 1;
#endif
        private int zeta;
        public void Go()
        {
        }
    }
}
