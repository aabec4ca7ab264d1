// The editing options a module editor reads: indentation, tabs, the wrap
// margin and the synchronisation of those with the host editor's settings.
//
// Only the settings the transaction and line layer uses are here; one
// options object per source language, found with EditorOptionsFor.
#pragma once

#include "codemodel/base/SourceLanguageKind.h"
#include "platform/rtl/Classes.h"

namespace qor {

class TModuleEditorOptions : public TObject {
 public:
  int BlockIndention() const { return blockIndention_; }
  // Clamped to 1..12.
  void SetBlockIndention(int value);
  int WrapMargin() const { return wrapMargin_; }
  // Clamped to 40..1024.
  void SetWrapMargin(int value);
  int WrapIndention() const { return wrapIndention_; }
  // Clamped to 0..20.
  void SetWrapIndention(int value);
  bool UseTabs() const { return useTabs_; }
  void SetUseTabs(bool value) { useTabs_ = value; }
  // AutoIDESync becomes true only while CanAutoIDESync is.
  bool AutoIDESync() const { return autoIDESync_; }
  void SetAutoIDESync(bool value) { autoIDESync_ = value && canAutoIDESync_; }
  bool CanAutoIDESync() const { return canAutoIDESync_; }
  // CanAutoIDESync and AutoIDESync true.
  void EnableAutoIDESync() { canAutoIDESync_ = autoIDESync_ = true; }

 private:
  int blockIndention_ = 2;
  int wrapMargin_ = 80;
  int wrapIndention_ = 4;
  bool useTabs_ = false;
  bool autoIDESync_ = false;
  bool canAutoIDESync_ = false;
};

// The options object of a language (lanPascal, lanCSharp, any other kind in
// a slot of its own), created on first use and kept for the process's
// lifetime; main thread only.
TModuleEditorOptions& EditorOptionsFor(TSourceLanguageKind language);

}  // namespace qor
