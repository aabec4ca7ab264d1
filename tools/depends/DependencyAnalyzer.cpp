/*
 * Builds the graph of units reached from a project's root file and searches it for cycles. Analyze
 * works through a queue: ReadModule scans a source for its uses clauses, ResolveUnit turns each
 * name into a module, and AddModule queues the modules that were found, to be read in turn. Edges
 * are stored as names, so the cycle finders look each one up in the module list again. The finders
 * keep their visited state and results in flags on the modules themselves, so two searches must
 * not overlap. Event handlers run in the middle of this work, and the state keeps them from
 * starting another run.
 */
#include "tools/depends/DependencyAnalyzer.h"

#include <algorithm>

#include "foundation/core/Collections.h"
#include "foundation/core/QoStrUtils.h"
#include "foundation/text/TextFiles.h"
#include "platform/rtl/system/Files.h"
#include "platform/rtl/system/ScopeExit.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/base/ScreenCursor.h"

namespace qor {

namespace {

// The one order of both sorted lists, without regard to case. Insertion and search must share it,
// or the binary searches miss entries.
bool Less(StringView a, StringView b) { return CompareText(a, b) < 0; }

bool IsAsciiLetter(Char c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

}  // namespace

// ---- uses lists and the module list --------------------------------------------------

void TUsesList::Add(const String& name) {
  // Keeps the names sorted and unique. After "Foo", a later "FOO" is dropped and the first
  // spelling stays.
  auto it =
      std::lower_bound(names_.begin(), names_.end(), name, [](const String& a, const String& b) { return Less(a, b); });
  if (it != names_.end() && CompareText(*it, name) == 0) return;
  names_.insert(it, name);
}

bool TUsesList::Contains(StringView name) const {
  auto it =
      std::lower_bound(names_.begin(), names_.end(), name, [](const String& a, StringView b) { return Less(a, b); });
  return it != names_.end() && CompareText(*it, name) == 0;
}

// The index holds only until the next Add, which may insert in front of it.
std::optional<int> TUnitDependencyList::Find(StringView name) const {
  auto it =
      std::lower_bound(modules_.begin(), modules_.end(), name,
                       [](const std::unique_ptr<TDependencyModule>& m, StringView n) { return Less(m->Name(), n); });
  if (it == modules_.end() || CompareText((*it)->Name(), name) != 0) return std::nullopt;
  return static_cast<int>(it - modules_.begin());
}

// The list owns its modules through pointers, so the address returned here survives later
// insertions; the queue and the root pointer rely on that.
TDependencyModule* TUnitDependencyList::FindModule(StringView name) const {
  const auto index = Find(name);
  return index ? modules_[static_cast<std::size_t>(*index)].get() : nullptr;
}

// Takes ownership and throws if the name is already listed in any case, so callers search first,
// as ResolveUnit does.
TDependencyModule& TUnitDependencyList::Add(std::unique_ptr<TDependencyModule> module) {
  const String& name = module->Name();
  auto it =
      std::lower_bound(modules_.begin(), modules_.end(), name,
                       [](const std::unique_ptr<TDependencyModule>& m, StringView n) { return Less(m->Name(), n); });
  if (it != modules_.end() && CompareText((*it)->Name(), name) == 0) throw EContainerError(0);
  return **modules_.insert(it, std::move(module));
}

// ---- the analyzer ------------------------------------------------------------------------

TUnitDependencyAnalyzer::TUnitDependencyAnalyzer()
    : context_(std::make_unique<TProjectContext>()), working_(std::make_unique<TProjectContext>()) {}

TUnitDependencyAnalyzer::~TUnitDependencyAnalyzer() = default;

// Calls the handler directly, so it runs to its end before the work goes on. An event that is not
// set is skipped.
void TUnitDependencyAnalyzer::Fire(const TNotify& event) {
  if (event) event(*this);
}

int TUnitDependencyAnalyzer::ProgressCount() const {
  if (state_ == TAnalyzerState::SearchingCycles) return cycleProgress_;
  // Modules known less those still waiting: 10 known with 4 queued gives 6. A unit without a file
  // is never queued and so counts as done at once.
  return modules_.Count() - static_cast<int>(queue_.size());
}

void TUnitDependencyAnalyzer::SetCycleProgress(int index) {
  cycleProgress_ = index;
  Fire(OnProgress);
}

void TUnitDependencyAnalyzer::Analyze() {
  if (!Idle()) return;
  state_ = TAnalyzerState::Analyzing;
  // Runs when an exception leaves the method too. The last OnProgress still sees the Analyzing
  // state, while OnAfterChange comes when the state is Idle, so its handler may start a cycle
  // search.
  ScopeExit done([this] {
    current_ = nullptr;
    Fire(OnProgress);
    state_ = TAnalyzerState::Idle;
    Fire(OnAfterChange);
  });
  Fire(OnBeforeChange);
  abortRequested_ = false;
  notFoundCount_ = 0;
  errorCount_ = 0;
  rootModule_ = nullptr;
  modules_.Clear();
  queue_.clear();
  nameCache_.clear();
  cyclesKnown_ = false;

  // File lookups of the run go through working_, filled here from context_. TrueCaseFileNames uses
  // it later too, and Clear leaves it as it is.
  working_->Assign(*context_);
  working_->Prepare();
  Fire(OnProgress);

  const String root = ForwardSlashes(context_->RootFile());
  if (!root.empty()) {
    const String full = ExpandFileName(root);
    const auto file = working_->ExistingFile(full);
    const String name = ChangeFileExt(ExtractFileName(full), u"");
    // A root file that does not exist still becomes a module, with an empty file name. The module
    // is named after the file without its extension, so App.dpr gives App.
    rootModule_ = &AddModule(name, file ? *file : String());
  }
  // Units are read in the order they were found, breadth first. An abort takes effect between two
  // units: the current one is read to its end, and those still queued stay in the list unread.
  while (!queue_.empty() && !abortRequested_) {
    TDependencyModule* module = queue_.front();
    queue_.pop_front();
    try {
      ReadModule(*module);
    } catch (const Exception& e) {
      // Whatever goes wrong reading one unit is that unit's error; the run
      // goes on.
      module->AddError(e.Message());
      if (OnReadError) OnReadError(e.Message() + u"\r\n" + module->FileName());
    }
  }
  // Counted at the end because one module can collect several errors, and ResolveUnit may add an
  // error to a module read long before.
  errorCount_ = 0;
  for (int i = 0; i < modules_.Count(); ++i) {
    if (modules_[i].HasErrors()) ++errorCount_;
  }
}

void TUnitDependencyAnalyzer::Clear() {
  if (Busy()) return;  // a handler of OnProgress must not pull the graph from under the run
  Fire(OnBeforeChange);
  ScopeExit done([this] {
    Fire(OnProgress);
    Fire(OnAfterChange);
  });
  context_->Clear();
  notFoundCount_ = 0;
  errorCount_ = 0;
  // The root pointer and the queue point into modules_ without owning anything, so they are
  // emptied before the modules are freed.
  rootModule_ = nullptr;
  cyclesKnown_ = false;
  queue_.clear();
  modules_.Clear();
  nameCache_.clear();
}

void TUnitDependencyAnalyzer::FindCycles() {
  if (Busy()) return;
  cyclesKnown_ = true;
  THourGlassScope hourGlass;
  state_ = TAnalyzerState::SearchingCycles;
  // Unlike in Analyze, the state is Idle before the last OnProgress, so its handler gets the count
  // of modules read, not the cycle progress.
  ScopeExit done([this] {
    state_ = TAnalyzerState::Idle;
    Fire(OnProgress);
  });
  SetCycleProgress(0);
  TGlobalCycleFinder(*this).Execute();
  cycleProgress_ = modules_.Count();
}

// Searches at most once for each graph, as Analyze and Clear reset cyclesKnown_. During a run it
// returns at once and the flags are not yet valid.
void TUnitDependencyAnalyzer::EnsureCycles() {
  if (!cyclesKnown_ && Idle()) FindCycles();
}

// Expects the name under which the module is listed, with its prefix, since the uses lists hold
// resolved names. A unit that uses it in both sections appears in both results, and each result
// follows the sorted order of the module list.
void TUnitDependencyAnalyzer::GetUsers(StringView name, std::vector<String>& interfaceUsers,
                                       std::vector<String>& implementationUsers) const {
  interfaceUsers.clear();
  implementationUsers.clear();
  for (int i = 0; i < modules_.Count(); ++i) {
    const TDependencyModule& m = modules_[i];
    if (m.InterfaceUses().Contains(name)) interfaceUsers.push_back(m.Name());
    if (m.ImplementationUses().Contains(name)) implementationUsers.push_back(m.Name());
  }
}

void TUnitDependencyAnalyzer::SetFlags(std::uint32_t mask, bool on) {
  for (int i = 0; i < modules_.Count(); ++i) modules_[i].SetFlags(mask, on);
}

void TUnitDependencyAnalyzer::TrueCaseFileNames() {
  for (int i = 0; i < modules_.Count(); ++i) {
    TDependencyModule& m = modules_[i];
    if (m.Found()) m.SetFileName(working_->TrueCasePath(m.FileName()));
  }
}

// The name must not be listed yet. A unit without a file stays in the list as a module that is
// never read, so it has no uses of its own.
TDependencyModule& TUnitDependencyAnalyzer::AddModule(const String& name, const String& fileName) {
  TDependencyModule& module = modules_.Add(std::make_unique<TDependencyModule>(name, fileName));
  if (module.Found()) {
    queue_.push_back(&module);
  } else {
    ++notFoundCount_;
  }
  // Reports at every fourth module, after the queue was updated, so that ProgressCount is
  // consistent in the handler.
  if (modules_.Count() % 4 == 0) Fire(OnProgress);
  return module;
}

// Returns the name to store in the uses list, under which the module can be found again.
String TUnitDependencyAnalyzer::ResolveUnit(const String& name, const String& inPath) {
  // A unit with a path of its own skips aliases, the name cache and the search path. A relative
  // path starts at the project's root directory, not at the folder of the unit that uses it.
  if (!inPath.empty()) {
    String path = ForwardSlashes(inPath);
    // A drive names the one root here, as in the search path ("D:\src" is "/src").
    if (path.size() >= 2 && path[1] == u':' && IsAsciiLetter(path[0])) path.erase(0, 2);
    // A bare drive such as "C:" leaves nothing, and path[0] below needs a character.
    if (path.empty()) path = u".";
    const String file =
        working_->TrueCasePath(ExpandFileName(path[0] == u'/' ? path : working_->RootDirectory() + path));
    if (TDependencyModule* existing = modules_.FindModule(name)) {
      // The first file given for a unit stays. A different one is recorded as an error on the
      // module already listed, not on the unit being read.
      if (!AnsiSameText(existing->FileName(), file)) existing->AddError(Format(kRedefinedUnit, {name, inPath}));
    } else {
      AddModule(name, file);
    }
    return name;
  }
  String resolved = working_->ResolveAlias(name);
  // The cache maps an upper-case short name to its prefixed one. If Classes was found with the
  // prefix "System.", CLASSES leads to System.Classes without another search. The prefix is joined
  // as it is, so it brings its own dot.
  auto cached = nameCache_.find(UpperCase(resolved));
  if (cached != nameCache_.end()) resolved = cached->second;
  if (modules_.Find(resolved)) return resolved;
  String fileName;
  if (auto found = working_->FindUnitFile(resolved)) {
    if (!found->Prefix.empty()) {
      const String prefixed = found->Prefix + resolved;
      nameCache_[UpperCase(resolved)] = prefixed;
      resolved = prefixed;
      // The unit may already be listed under its full name, from a clause that wrote the prefix
      // out; adding it again would throw.
      if (modules_.Find(resolved)) return resolved;
    }
    fileName = found->Path;
  }
  AddModule(resolved, fileName);
  return resolved;
}

// Called back by the preprocessor while ReadModule runs, which is why current_ must be set by
// then. A failure is recorded on that module and returned as false, so the unit's scan is not
// broken off by an exception from here.
bool TUnitDependencyAnalyzer::ResolveIncludeFile(const String& includeName, String& text) {
  TDependencyModule& module = *current_;
  const String name = ForwardSlashes(includeName);
  // Free Pascal replaces a name between percent signs, such as %DATE%, with a string, not with a
  // file. The scan gets a string literal without any search.
  if (name.size() > 2 && name.front() == u'%' && name.back() == u'%') {
    text = u"''";
    return true;
  }
  std::vector<String> candidates{name};
  // A name without an extension is not tried as it stands: defs becomes defs.pas, then defs.inc.
  if (ExtractFileExt(ExtractFileName(name)).empty()) candidates = {name + u".pas", name + u".inc"};
  std::optional<String> file;
  for (const String& candidate : candidates) {
    // Each candidate is looked for beside the module's file, then through the context, before the
    // next one gets its turn. So a defs.pas on the search path wins over a defs.inc in the unit's
    // own folder.
    const String full =
        ExpandFileName(candidate[0] == u'/' ? candidate : ExtractFilePath(module.FileName()) + candidate);
    file = working_->ExistingFile(full);
    if (!file) file = working_->FindFile(candidate);
    if (file) break;
  }
  if (!file) {
    module.AddError(Format(kIncludeNotFound, {includeName}));
    return false;
  }
  try {
    LoadTextFile(*file, text);
  } catch (const Exception& e) {
    module.AddError(Format(kIncludeReadError, {*file, e.Message()}));
    return false;
  }
  return true;
}

void TUnitDependencyAnalyzer::ReadModule(TDependencyModule& module) {
  current_ = &module;
  const bool package = SameText(ExtractFileExt(module.FileName()), u".dpk");
  // A package lists its units after CONTAINS, a unit or program after USES. Both are read by the
  // same clause reader.
  const StringView keyword = package ? u"CONTAINS" : u"USES";
  String source;
  try {
    LoadTextFile(module.FileName(), source);
  } catch (const Exception& e) {
    // Recorded as an error of its own, so that the module does not pass for
    // one that was read.
    module.AddError(Format(kModuleReadError, {module.FileName(), e.Message()}));
    if (OnReadError) OnReadError(e.Message() + u"\r\n" + module.FileName());
    return;
  }
  TPascalPreprocessor pp(source, module.FileName());
  pp.SetContext(working_->Compiler());
  // With comments and directives skipped, a clause may have them between its names without the
  // code below noticing.
  pp.SetSkipKinds({TTokenKind::Comment, TTokenKind::Directive});
  pp.OnError = [&module](const String& message) { module.AddError(message); };
  pp.OnInclude = [this](const String& name, String& text) { return ResolveIncludeFile(name, text); };

  // A source without an IMPLEMENTATION keyword, such as a program or package, has all its uses
  // stored as interface uses.
  TUsesList* target = &module.InterfaceUses();
  bool inInterface = true;
  bool invalid = false;
  // Every token is fetched through here, so an invalid one met inside a clause also ends the outer
  // loop.
  const auto next = [&] {
    const TTokenKind kind = pp.NextToken();
    if (kind == TTokenKind::Invalid) invalid = true;
    return kind;
  };
  const auto isIdent = [&](StringView word) {
    return pp.TokenKind() == TTokenKind::Identifier && SameText(pp.TokenText(), word);
  };
  const auto isSymbol = [&](StringView symbol) {
    return pp.TokenKind() == TTokenKind::Symbol && pp.TokenText() == symbol;
  };
  // One clause, from the token after its keyword; ends at ";" or at the first
  // token that does not fit, keeping what was read.
  const auto readClause = [&] {
    next();
    for (;;) {
      if (pp.TokenKind() != TTokenKind::Identifier) return;
      String name = pp.TokenText();
      next();
      // A dotted name arrives in pieces: System, a dot and Classes are joined to System.Classes
      // before the lookup.
      while (isSymbol(u".")) {
        if (next() != TTokenKind::Identifier) return;
        name += u".";
        name += pp.TokenText();
        next();
      }
      String inPath;
      if (isIdent(u"IN")) {
        if (next() != TTokenKind::Literal) return;
        String decoded;
        if (!TryPascalStrToStr(pp.TokenText(), decoded)) return;
        inPath = decoded;
        next();
      }
      // The name after AS is skipped and makes no edge.
      if (isIdent(u"AS")) {
        if (next() != TTokenKind::Identifier) return;
        next();
      }
      // This may add modules to the list while module and target are in use. Both stay valid,
      // because the list moves only pointers.
      target->Add(ResolveUnit(name, inPath));
      if (isSymbol(u",")) {
        next();
        continue;
      }
      return;
    }
  };

  while (!invalid) {
    const TTokenKind kind = next();
    if (kind == TTokenKind::End || invalid) break;
    if (kind != TTokenKind::Identifier) continue;
    if (inInterface && SameText(pp.TokenText(), u"IMPLEMENTATION")) {
      inInterface = false;
      target = &module.ImplementationUses();
      continue;
    }
    if (SameText(pp.TokenText(), keyword)) {
      readClause();
      // A clause in the implementation is the last one that counts, so the rest of the source is
      // not scanned. After an interface clause the search goes on for IMPLEMENTATION.
      if (!inInterface) break;
    }
  }
  // The uses read before the bad token are kept, so such a module can have both edges and an
  // error.
  if (invalid) module.AddError(Format(kInvalidUsesToken, {pp.TokenText(), pp.Tokenizer().LineNo()}));
  current_ = nullptr;
}

// ---- cycle finders -----------------------------------------------------------------------

bool TBaseCycleFinder::Visit(TDependencyModule& module, bool viaEdge) {
  // True if the walk has come back to the start. The first call of a search over all modules
  // passes false, so that the start does not count as its own cycle.
  bool result = viaEdge && &module == start_;
  if (module.HasFlag(kModuleVisited)) return result;
  module.SetFlags(kModuleVisited, true);
  const TUnitDependencyList& list = analyzer_.ModuleList();
  for (const TUsesList* uses : {&module.InterfaceUses(), &module.ImplementationUses()}) {
    for (const String& name : uses->Names()) {
      // Visit stands on the left of the "or", so it runs even when result is already true; the
      // other way round, the remaining branches would go unvisited. Names that are not in the list
      // are skipped.
      if (TDependencyModule* used = list.FindModule(name)) result = Visit(*used, true) || result;
    }
  }
  if (result) module.SetFlags(mark_, true);
  return result;
}

void TGlobalCycleFinder::Execute() {
  analyzer_.SetFlags(kModuleOnCycle, false);
  for (int i = 0; i < analyzer_.ModuleCount(); ++i) {
    if (i % 10 == 0) analyzer_.SetCycleProgress(i);
    TDependencyModule& module = analyzer_.Modules(i);
    if (module.HasFlag(kModuleOnCycle)) continue;
    // Each start needs a fresh walk. With A and B using each other and C using A, the walk from A
    // marks A and B, and B is then skipped. The walk from C meets no way back to C, so C stays
    // unmarked.
    analyzer_.SetFlags(kModuleVisited, false);
    start_ = &module;
    Visit(module, false);
  }
}

// Null just clears the flags of the last selection. The first visit passes true, so the selected
// module is marked even if it is on no cycle.
void TModuleCycleFinder::Execute(TDependencyModule* module) {
  analyzer_.SetFlags(kModuleVisited | kModuleOnSelectedCycle, false);
  if (!module) return;
  start_ = module;
  Visit(*module, true);
}

void TModuleCycleFinder2::Execute(TDependencyModule* module) {
  analyzer_.SetFlags(kModuleVisited, false);
  if (!module) return;
  start_ = module;
  path_.clear();
  // The longest path holds the start, every other module once and the start again: with 3 modules,
  // 4 entries.
  path_.reserve(static_cast<std::size_t>(analyzer_.ModuleCount()) + 1);
  path_.push_back({module, true});
  Walk(*module);
}

// Interface uses go first, so a module used in both sections is entered through its public edge.
void TModuleCycleFinder2::Walk(TDependencyModule& module) {
  const TUnitDependencyList& list = analyzer_.ModuleList();
  for (const String& name : module.InterfaceUses().Names()) {
    if (TDependencyModule* used = list.FindModule(name)) Step(*used, true);
  }
  for (const String& name : module.ImplementationUses().Names()) {
    if (TDependencyModule* used = list.FindModule(name)) Step(*used, false);
  }
}

void TModuleCycleFinder2::Step(TDependencyModule& module, bool isPublic) {
  // The start never gets this flag, so it can be reached many times and close several cycles. Any
  // other module is entered once: of several ways leading through it, only the first is followed.
  if (module.HasFlag(kModuleVisited)) return;
  path_.push_back({&module, isPublic});
  // Removes the entry on every way out, also if CycleFound throws, so path_ again ends with the
  // module that is being walked.
  ScopeExit pop([this] { path_.pop_back(); });
  if (&module == start_) {
    // The path begins and ends with the start. It is the working list itself and changes as soon
    // as this call returns.
    CycleFound(path_);
  } else {
    module.SetFlags(kModuleVisited, true);
    Walk(module);
  }
}

}  // namespace qor
