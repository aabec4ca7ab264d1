#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer in their own build folder
# (the main GCC build is untouched) and runs them for a fixed time in total:
# the tokenizer target, the Pascal parser target, the C# parser target, the
# script runner target and the endpoint frame target, each a fifth of the
# time.
#   fuzz/run.sh [seconds]        (default 60; QOR_FUZZ_BUILD sets the folder)
# Exits non-zero on a crash, a sanitizer report or an input that runs longer
# than the per-input timeout (an endless loop).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${QOR_FUZZ_BUILD:-build-fuzz}"
seconds="${1:-60}"

cmake -S fuzz -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target tokenizer_fuzz parser_fuzz csharp_parser_fuzz \
  script_runner_fuzz endpoint_frame_fuzz

share=$(( seconds / 5 ))
[ "$share" -ge 1 ] || share=1

# A few seeds: the first two bytes are the options (see tokenizer_fuzz.cpp).
corpus="$build/corpus"
mkdir -p "$corpus"
seed() { printf "$1" > "$2/seed-$3"; }
if [ -z "$(ls -A "$corpus")" ]; then
  seed '\x07\x70unit A;\r\n{$IFDEF X}\r\ntype TFoo<T: class> = class(TBar<T>) x: TDictionary<string, TList<Integer>>; end;\r\n(* c\r\n*) s := '"'"'a'"'"'#13#10'"'"'b'"'"'; x:=1..9; y := 1.5e-3 + 1e+3; // end\r\n' "$corpus" pascal
  seed '\x05\x74namespace N { class C<in T> : global::System.Object { int? x = 0x1F; string s = @"a\r\nb""c"; #region R\r\n List<List<int>> y; void M(int a = 1) { a >>= 2; var f = (x) => x ?? 1; } } }\r\n' "$corpus" csharp
  seed '\x06\x40Plain text, with 42 numbers and 3.5 words.\r\n' "$corpus" plain
fi

"$build/tokenizer_fuzz" -max_total_time="$share" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
  -print_final_stats=1 "$corpus"

# Parser seeds: the first byte is the options (see parser_fuzz.cpp); 14 is
# the Delphi 10.1 mode, 3 Delphi 2009, 0 Delphi 7.
pcorpus="$build/corpus-parser"
mkdir -p "$pcorpus"
if [ -z "$(ls -A "$pcorpus")" ]; then
  seed '\x0eunit U;\r\n{$mode delphi}\r\ninterface\r\nuses SysUtils, Classes in '"'"'c.pas'"'"';\r\ntype\r\n  {$REGION '"'"'types'"'"'}\r\n  TFoo = class(TInterfacedObject, IFoo)\r\n  strict private\r\n    FA, FB: Integer;\r\n  public\r\n    constructor Create(A: Integer); overload;\r\n    function Get(const I: Integer): string; virtual; abstract;\r\n    property Items[I: Integer]: string read Get; default;\r\n    property OnClick: TNotifyEvent read FOn write FOn;\r\n  end;\r\n  {$ENDREGION}\r\n  TRec = packed record case Integer of 0: (X: Byte); 1: (Y: Word); end;\r\n  TProc = procedure(Sender: TObject) of object;\r\nprocedure Helper; stdcall;\r\nimplementation\r\nconstructor TFoo.Create(A: Integer);\r\nvar L: Integer;\r\n  procedure Nested; begin end;\r\nbegin\r\n  inherited Create; case A of 1: ; end; try finally end;\r\nend;\r\nprocedure Helper; asm nop end;\r\nend.\r\n' "$pcorpus" unit
  seed '\x03program P;\r\ntype TList<T> = class procedure Add(const V: T); end;\r\nprocedure TList<T>.Add(const V: T); begin end;\r\nbegin\r\n  TProc(procedure begin end);\r\nend.\r\n' "$pcorpus" generics
  seed '\x20procedure Foo(A: Integer);\r\nproperty Bar: Integer read FBar;\r\nFValue: string;\r\n' "$pcorpus" members
  seed '\x00unit Old; interface type TX = class(TY); TZ = class; TR = class of TX; implementation end.\r\n' "$pcorpus" delphi7
fi

"$build/parser_fuzz" -max_total_time="$share" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
  -print_final_stats=1 "$pcorpus"

# C# parser seeds: the first byte is the options (see csharp_parser_fuzz.cpp);
# 4 is the C# 5 mode, 1 C# 2, 0 C# 1.
ccorpus="$build/corpus-csharp"
mkdir -p "$ccorpus"
if [ -z "$(ls -A "$ccorpus")" ]; then
  seed '\x04using System;\r\nusing T = System.Text;\r\nnamespace N.M {\r\n  /// doc\r\n  [Serializable] public partial class C<T> : Base, IFoo where T : class, new() {\r\n    #region F\r\n    private int a = f(1, 2), b;\r\n    public const string K = "k";\r\n    public event EventHandler E { add { } remove { } }\r\n    public int P { get; private set; }\r\n    public int this[int i] { get { return i; } }\r\n    #endregion\r\n    public C(int x) : base(x) { using (var s = Open()) { } }\r\n    ~C() { }\r\n    public static implicit operator int(C<T> c) { return 0; }\r\n    async Task M<U>(U u) where U : struct { await X(); }\r\n    enum E2 : byte { X = 1 << 2, Y }\r\n  }\r\n  public delegate void D<T>(T t);\r\n}\r\n' "$ccorpus" types
  seed '\x01class A { partial void P(); int X => 5; int Q { get; } = 1; }\r\n}\r\nint stray;\r\n' "$ccorpus" recovery
  seed '\x20int a;\r\nvoid M() { }\r\nstring S { get; set; }\r\n' "$ccorpus" members
fi

"$build/csharp_parser_fuzz" -max_total_time="$share" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
  -print_final_stats=1 "$ccorpus"

# Script runner seeds: the repository's own step files (samples/) and the
# scripts of fuzz/scripts/; the dictionary holds the steps' words.
scorpus="$build/corpus-scripts"
mkdir -p "$scorpus"
if [ -z "$(ls -A "$scorpus")" ]; then
  for file in samples/*.steps fuzz/scripts/*.txt; do
    cp "$file" "$scorpus/seed-$(basename "$file")"
  done
fi

"$build/script_runner_fuzz" -max_total_time="$share" -timeout=20 -rss_limit_mb=2048 -max_len=4096 \
  -dict=fuzz/scripts.dict -print_final_stats=1 "$scorpus"

# Endpoint seeds: frames of both calls, one cut short and one over the limit.
ecorpus="$build/corpus-endpoint"
mkdir -p "$ecorpus"
if [ -z "$(ls -A "$ecorpus")" ]; then
  seed '\x00\x00\x00\x15@01026:Unit1.pas,10,5' "$ecorpus" goto
  seed '\x00\x00\x00\x1d@01027:"my unit.pas",TFoo,Bar' "$ecorpus" locate
  seed '\x00\x00\x00\x30@01026:a' "$ecorpus" truncated
  seed '\x00\x01\x00\x01@' "$ecorpus" oversized
fi

"$build/endpoint_frame_fuzz" -max_total_time="$share" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
  -print_final_stats=1 "$ecorpus"
