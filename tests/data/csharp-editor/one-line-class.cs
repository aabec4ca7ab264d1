namespace Demo
{
    public class Empty { }
}
