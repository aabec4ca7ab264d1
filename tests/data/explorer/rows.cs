using System;

namespace N
{
  public delegate void D(int a);
  public enum E { A, B }
  public interface I { void Run(); }
  public struct S { public int X; }
  public abstract class C
  {
    private int f;
    public static int s;
    public const int K = 1;
    internal C() {}
    static C() {}
    ~C() {}
    public static int Stat() { return 0; }
    public abstract void Abs();
    public sealed override string ToString() { return ""; }
    public virtual void Virt() {}
    public override bool Equals(object o) { return false; }
    public static C operator +(C a, C b) { return a; }
    public int P { get { return 0; } set {} }
    public int R { get { return 0; } }
    public event EventHandler Ev;
    public event EventHandler Blk { add {} remove {} }
    protected internal void PI() {}
    protected void Prot() {}
  }
}
