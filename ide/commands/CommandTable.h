// The add-in's commands as data: one row per IDE action of the category
// "Qor", with its name (the key of the key bindings, the usage statistics
// and the toolbars), caption, Tag (group = Tag div 100; a higher Tag mod 100
// than the row before starts a new section of the group), default shortcut,
// the global, Pascal-only, no-check and main flags, the rule that enables
// it, and the operation it runs. The data module (ide/commands/
// EditorToolsDataModule.h) makes the IDE action, its handler and its
// enabling from the row, and the key bindings their defaults; a command is
// declared here once and nowhere else.
//
// Operations. A row runs one step (or, for one row, a fixed pair): the
// operation's name with its argument (none, a number: a bool, a code item
// kind or a small number; or a text: a wizard's class or surround name) and
// the function that runs it over a command context (ide/commands/
// CommandContext.h): the top module link's module editor and its class,
// refactoring and Pascal interfaces (whose null objects answer for a
// language without them), the wizards by class name, the data module's own
// popups, or an operation of its own file. The steps go through the data
// module's dispatcher: by default each runs; a test puts a recorder there
// and sees which operation a command asked for ("Name", "Name(3)",
// "Name(text)"). An operation whose tool is not in the add-in yet raises
// EQoToolsException "<name> is not implemented".
//
// Enabling. A row's rule reads the facts of the entity at the caret
// (TCommandFacts): a class rule runs when the classifier of the scope at
// the caret changes, an item rule on every new item (see the data module).
// A row without a rule stays enabled.
//
// Also here: the default key list that the data module gives the key
// bindings at start-up, in its order (a later line for the same action
// replaces the earlier default), the commands marked global, and the image
// table of the editor-tools data module.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "codemodel/base/CodeModelTypes.h"
#include "platform/ota/OtaTypes.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TClassifierKind;
class TCommandContext;
class TQorKeyBindings;

// An operation's argument.
struct TCommandArgument {
  enum class TKind : std::uint8_t { None, Number, Text };
  TKind kind = TKind::None;
  int number = 0;
  const Char* text = nullptr;
};

struct TCommandStep;
using TCommandRun = void (*)(TCommandContext& context, const TCommandStep& step);

// One operation a command asks for.
struct TCommandStep {
  const Char* operation = nullptr;
  TCommandArgument argument;
  TCommandRun run = nullptr;

  // "Name", "Name(3)" or "Name(text)".
  String Text() const;
};

// What the enabling rules see of the entity at the caret.
struct TCommandFacts {
  // The classifier of the scope at the caret (the module's without a
  // scope); nullptr before the languages exist.
  const TClassifierKind* classifier = nullptr;
  TCodeItems members;
  TClassKind classKind = clUndefined;
  // The innermost item at the caret; ckNone without one.
  TCodeItemKind kind = ckNone;
  bool pascal = false;
  bool csharp = false;
};

// When a row's rule runs: never (the command stays enabled), when the
// classifier at the caret changes, or on every new item.
enum class TEnableWhen : std::uint8_t { NoRule, ClassChanges, ItemChanges };

struct TEnableRule {
  TEnableWhen when = TEnableWhen::NoRule;
  bool (*test)(const TCommandFacts& facts) = nullptr;
};

struct TCommandRow {
  const Char* name;
  const Char* caption;
  int tag;
  // The final default of the default key list (the VCL form: the virtual
  // key plus scShift, scCtrl, scAlt); 0 for none.
  TShortCut shortCut;
  bool global;
  bool pascalOnly;
  // The handler runs without the pre-check (counts nothing, runs outside
  // the editor too).
  bool noCheck;
  // Added by the main data module rather than the editor-tools one.
  bool main;
  TEnableRule enable;
  std::array<TCommandStep, 2> steps;

  // The steps the command runs, in order.
  std::span<const TCommandStep> Steps() const {
    return std::span<const TCommandStep>(steps.data(), steps[1].run ? 2 : 1);
  }
};

// What a command whose operation, dialog or wizard the add-in does not have
// yet says, with the command's title (its caption without a trailing
// "..."): "Convert with statement is not available yet".
inline constexpr const Char* kCommandNotAvailable = u"%s is not available yet";
// The caption of a row without the trailing "..." of a dialog command.
String CommandTitle(const TCommandRow& row);
// kCommandNotAvailable for the row of that name (the name itself when no
// row has it).
String CommandNotAvailableMessage(StringView name);

// Every command, in the order of the action list (groups 0 .. 10).
std::span<const TCommandRow> CommandTable();
// nullptr when none has that name (ignoring case).
const TCommandRow* FindCommand(StringView name);

// One line of the default key list: the action's full name and shortcut.
struct TDefaultKey {
  const Char* action;
  TShortCut shortCut;
};
std::span<const TDefaultKey> DefaultKeyList();
// The commands whose shortcut also fires outside the code editor (the rows
// marked global), in table order.
std::span<const Char* const> GlobalCommands();
// Every line of the default key list in order, then the global marks.
void RegisterDefaultKeyBindings(TQorKeyBindings& bindings);

// One row of the editor-tools image table: the action and its image index
// (-2 and -3: no image, the index selects the caption only).
struct TActionImage {
  const Char* action;
  int imageIndex;
};
std::span<const TActionImage> ActionImageTable();

// The Pascal-only rows of the editor-tools data module, in table order;
// then those the main data module adds.
std::span<const Char* const> EditorToolsPascalOnlyCommands();
std::span<const Char* const> MainPascalOnlyCommands();

}  // namespace qor
