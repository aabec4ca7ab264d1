// The unit dependency analyzer: the uses graph of a Pascal project.
//
// Starting from one root file (a program .dpr, a package .dpk or a unit
// .pas), TUnitDependencyAnalyzer reads every unit it can locate through the
// Pascal preprocessor (so conditional compilation and include files are
// followed with the project's compiler context), splits each unit's uses
// into the interface list (every clause before "implementation"; all the
// clauses of a program or package) and the implementation list, resolves
// each used name to a file (TProjectContext) and queues the units found,
// breadth first. A package's only clause is its "contains" clause.
//
// Name resolution of a uses entry:
//   - with an in-path ("A in 'sub\A.pas'"): the name as written; the file
//     is the in-path, relative ones against the root folder (a drive, "D:",
//     names the one root, as in the search path). A second
//     in-path for an existing module that names another file gives that
//     module the error kRedefinedUnit and keeps its first file;
//   - otherwise: the alias's unit (UnitAliases); then the name cache (a
//     name once found under a namespace prefix is that prefixed name ever
//     after); then the files: the plain name, the namespace prefixes, the
//     default namespace. A name that finds no file is a module without
//     file ("not found").
//
// Nothing stops an analysis but an abort request: a unit that cannot be
// found, an unreadable file, an include loop, a missing include and a
// conditional-compilation error are recorded in the module concerned (its
// Errors, which ErrorCount counts) and the analysis goes on. A file that
// cannot be read at all is also handed to OnReadError (the window shows it;
// the default is silent). An include "%NAME%" (Free Pascal's compile-time
// texts) reads as an empty string literal.
//
// Progress: OnProgress fires at the start and end of an analysis and after
// every fourth module added; its handler may call RequestAbort, honoured
// before the next queued module is read (modules still queued stay in the
// graph with their files, unread).
//
// The module list is sorted by name with one fixed collation, ASCII letters
// folded to upper case, every other character by its code (CompareText), and searched by
// binary search; so module index order is that alphabetical order on every
// machine.
//
// Cycle searches mark modules with flags: kOnCycle (FindCycles: exactly the
// modules that lie on some uses cycle) and kOnSelectedCycle
// (TModuleCycleFinder: the start module and every module through which the
// walk, expanding each module once, came back to the start; a module on a
// cycle through the start may stay unmarked when the walk reached it first
// another way). TModuleCycleFinder2 walks the paths back to the start
// explicitly, expanding every other module once, and reports each.
//
// The walks recurse as deep as the longest uses path (at most the module
// count). Single-threaded: an analyzer belongs to one thread.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "tools/depends/ProjectContext.h"

namespace qor {

// Messages recorded in a module's errors.
inline constexpr const Char* kRedefinedUnit = u"Attempt to redefine with unit \"%s in %s\" from project uses clause";
inline constexpr const Char* kIncludeNotFound = u"Include file \"%s\" not found.";
inline constexpr const Char* kIncludeReadError = u"Error reading include file %s: \"%s\"";
// A file of a module that cannot be read: its file name and the reason.
inline constexpr const Char* kModuleReadError = u"Error reading %s: \"%s\"";
// An invalid token (an unterminated string or comment) ends the reading of
// a module: the token and its line.
inline constexpr const Char* kInvalidUsesToken = u"Invalid token \"%s\" at line %d";

// Module flags.
inline constexpr std::uint32_t kModuleVisited = 1;
inline constexpr std::uint32_t kModuleOnCycle = 2;
inline constexpr std::uint32_t kModuleOnSelectedCycle = 4;

// A sorted list of unit names, compared ignoring case; a name already there
// is not added again.
class TUsesList {
 public:
  void Add(const String& name);
  bool Contains(StringView name) const;
  int Count() const { return static_cast<int>(names_.size()); }
  const String& operator[](int i) const { return names_[static_cast<std::size_t>(i)]; }
  const std::vector<String>& Names() const { return names_; }
  void Clear() { names_.clear(); }

 private:
  std::vector<String> names_;
};

class TDependencyModule {
 public:
  TDependencyModule(String name, String fileName) : name_(std::move(name)), fileName_(std::move(fileName)) {}

  const String& Name() const { return name_; }
  // The full path of the source; "" when the unit was not found.
  const String& FileName() const { return fileName_; }
  void SetFileName(String fileName) { fileName_ = std::move(fileName); }
  bool Found() const { return !fileName_.empty(); }

  const std::vector<String>& Errors() const { return errors_; }
  void AddError(String message) { errors_.push_back(std::move(message)); }
  bool HasErrors() const { return !errors_.empty(); }

  TUsesList& InterfaceUses() { return interfaceUses_; }
  const TUsesList& InterfaceUses() const { return interfaceUses_; }
  TUsesList& ImplementationUses() { return implementationUses_; }
  const TUsesList& ImplementationUses() const { return implementationUses_; }

  std::uint32_t Flags() const { return flags_; }
  bool HasFlag(std::uint32_t mask) const { return (flags_ & mask) != 0; }
  void SetFlags(std::uint32_t mask, bool on) { flags_ = on ? (flags_ | mask) : (flags_ & ~mask); }

 private:
  std::vector<String> errors_;
  String name_;
  String fileName_;
  TUsesList implementationUses_;
  TUsesList interfaceUses_;
  std::uint32_t flags_ = 0;
};

// The graph's modules, owned, sorted by name (see above).
class TUnitDependencyList {
 public:
  // The index of the module of that name (ignoring ASCII case), or nullopt.
  [[nodiscard]] std::optional<int> Find(StringView name) const;
  TDependencyModule* FindModule(StringView name) const;
  // Inserts in name order; a second module of an existing name is refused
  // with EContainerError.
  TDependencyModule& Add(std::unique_ptr<TDependencyModule> module);
  int Count() const { return static_cast<int>(modules_.size()); }
  TDependencyModule& operator[](int i) const { return *modules_[static_cast<std::size_t>(i)]; }
  void Clear() { modules_.clear(); }

 private:
  std::vector<std::unique_ptr<TDependencyModule>> modules_;
};

enum class TAnalyzerState : std::uint8_t { Idle = 0, Analyzing = 1, SearchingCycles = 2 };

class TUnitDependencyAnalyzer {
 public:
  using TNotify = std::function<void(TUnitDependencyAnalyzer& sender)>;

  TUnitDependencyAnalyzer();
  ~TUnitDependencyAnalyzer();
  TUnitDependencyAnalyzer(const TUnitDependencyAnalyzer&) = delete;
  TUnitDependencyAnalyzer& operator=(const TUnitDependencyAnalyzer&) = delete;

  // A complete analysis of the context's root file. Analyze, Clear and
  // FindCycles do nothing while the analyzer is busy (called from a
  // handler of OnProgress, say).
  void Analyze();
  // Empties the graph and clears the context.
  void Clear();
  // Marks exactly the modules on some cycle with kModuleOnCycle.
  void FindCycles();
  // FindCycles unless the present graph's cycles are known or the analyzer
  // is busy.
  void EnsureCycles();
  bool CyclesKnown() const { return cyclesKnown_; }

  void RequestAbort() { abortRequested_ = true; }
  bool AbortRequested() const { return abortRequested_; }

  [[nodiscard]] std::optional<int> FindModule(StringView name) const { return modules_.Find(name); }
  int ModuleCount() const { return modules_.Count(); }
  TDependencyModule& Modules(int index) const { return modules_[index]; }
  const TUnitDependencyList& ModuleList() const { return modules_; }
  TDependencyModule* RootModule() const { return rootModule_; }
  int NotFoundCount() const { return notFoundCount_; }
  int ErrorCount() const { return errorCount_; }
  TAnalyzerState State() const { return state_; }
  bool Busy() const { return state_ != TAnalyzerState::Idle; }
  bool Idle() const { return state_ == TAnalyzerState::Idle; }
  // While searching cycles, the module index reached; otherwise the modules
  // read or unresolvable so far.
  int ProgressCount() const;

  // The names of the modules (in module order) whose interface uses,
  // respectively implementation uses, hold name.
  void GetUsers(StringView name, std::vector<String>& interfaceUsers, std::vector<String>& implementationUsers) const;
  void SetFlags(std::uint32_t mask, bool on);
  // Every module's file name in the case the file system holds it.
  void TrueCaseFileNames();

  TProjectContext& Context() { return *context_; }
  const TProjectContext& Context() const { return *context_; }
  // The prepared copy the last analysis resolved with.
  const TProjectContext& WorkingContext() const { return *working_; }

  TNotify OnAfterChange;
  TNotify OnBeforeChange;
  TNotify OnProgress;
  // The text of a file that could not be read at all (the message, a line
  // break, the file name).
  std::function<void(const String& message)> OnReadError;

  // Used by the cycle finders.
  void SetCycleProgress(int index);

 private:
  void Fire(const TNotify& event);
  String ResolveUnit(const String& name, const String& inPath);
  TDependencyModule& AddModule(const String& name, const String& fileName);
  bool ResolveIncludeFile(const String& includeName, String& text);
  void ReadModule(TDependencyModule& module);

  bool abortRequested_ = false;
  TDependencyModule* current_ = nullptr;
  int cycleProgress_ = 0;
  bool cyclesKnown_ = false;
  int errorCount_ = 0;
  int notFoundCount_ = 0;
  std::unordered_map<String, String> nameCache_;  // upper-case name -> prefixed name
  std::unique_ptr<TProjectContext> context_;
  TDependencyModule* rootModule_ = nullptr;
  TAnalyzerState state_ = TAnalyzerState::Idle;
  TUnitDependencyList modules_;
  std::deque<TDependencyModule*> queue_;
  std::unique_ptr<TProjectContext> working_;
};

// ---- cycle finders ---------------------------------------------------------------------

// The marking search shared by the global and the one-module finder.
class TBaseCycleFinder {
 public:
  TBaseCycleFinder(TUnitDependencyAnalyzer& analyzer, std::uint32_t mark) : analyzer_(analyzer), mark_(mark) {}
  virtual ~TBaseCycleFinder() = default;

 protected:
  bool Visit(TDependencyModule& module, bool viaEdge);
  TUnitDependencyAnalyzer& analyzer_;
  std::uint32_t mark_;
  TDependencyModule* start_ = nullptr;
};

// Marks exactly the modules on some cycle with kModuleOnCycle.
class TGlobalCycleFinder : public TBaseCycleFinder {
 public:
  explicit TGlobalCycleFinder(TUnitDependencyAnalyzer& analyzer) : TBaseCycleFinder(analyzer, kModuleOnCycle) {}
  void Execute();
};

// Marks the module and the modules on cycles through it (see above) with
// kModuleOnSelectedCycle; clears the mark everywhere else. nullptr marks
// nothing.
class TModuleCycleFinder : public TBaseCycleFinder {
 public:
  explicit TModuleCycleFinder(TUnitDependencyAnalyzer& analyzer) : TBaseCycleFinder(analyzer, kModuleOnSelectedCycle) {}
  void Execute(TDependencyModule* module);
};

struct TModuleUsesItem {
  TDependencyModule* Module = nullptr;
  bool Public = false;  // reached through an interface uses entry
};

// Walks the uses paths from a module back to it; CycleFound gets each path
// (start, ..., start).
class TModuleCycleFinder2 {
 public:
  explicit TModuleCycleFinder2(TUnitDependencyAnalyzer& analyzer) : analyzer_(analyzer) {}
  virtual ~TModuleCycleFinder2() = default;
  void Execute(TDependencyModule* module);

 protected:
  virtual void CycleFound(const std::vector<TModuleUsesItem>& path) { (void)path; }
  TUnitDependencyAnalyzer& analyzer_;

 private:
  void Walk(TDependencyModule& module);
  void Step(TDependencyModule& module, bool isPublic);
  TDependencyModule* start_ = nullptr;
  std::vector<TModuleUsesItem> path_;
};

}  // namespace qor
