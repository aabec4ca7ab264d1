namespace Demo
{
    public interface IShape
    {
        string Name();
    }
}
