#!/usr/bin/env bash
# Builds the tokenizer fuzz target with clang and libFuzzer in its own build
# folder (the main GCC build is untouched) and runs it for a fixed time.
#   fuzz/run.sh [seconds]        (default 60; QOR_FUZZ_BUILD sets the folder)
# Exits non-zero on a crash, a sanitizer report or an input that runs longer
# than the per-input timeout (an endless loop).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${QOR_FUZZ_BUILD:-build-fuzz}"
seconds="${1:-60}"

cmake -S fuzz -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" --target tokenizer_fuzz

# A few seeds: the first two bytes are the options (see tokenizer_fuzz.cpp).
corpus="$build/corpus"
mkdir -p "$corpus"
seed() { printf "$1" > "$corpus/seed-$2"; }
if [ -z "$(ls -A "$corpus")" ]; then
  seed '\x07\x70unit A;\r\n{$IFDEF X}\r\ntype TFoo<T: class> = class(TBar<T>) x: TDictionary<string, TList<Integer>>; end;\r\n(* c\r\n*) s := '"'"'a'"'"'#13#10'"'"'b'"'"'; x:=1..9; y := 1.5e-3 + 1e+3; // end\r\n' pascal
  seed '\x05\x74namespace N { class C<in T> : global::System.Object { int? x = 0x1F; string s = @"a\r\nb""c"; #region R\r\n List<List<int>> y; void M(int a = 1) { a >>= 2; var f = (x) => x ?? 1; } } }\r\n' csharp
  seed '\x06\x40Plain text, with 42 numbers and 3.5 words.\r\n' plain
fi

"$build/tokenizer_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
  -print_final_stats=1 "$corpus"
