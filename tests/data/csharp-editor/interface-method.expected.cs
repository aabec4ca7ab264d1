namespace Demo
{
    public interface IShape
    {
        void Area();
        string Name();
    }
}
