// The host's edit buffers: the UTF-8 text of one open source file, its
// undo history, readers, undoable writers and views.
//
// Every change of the text goes through Replace (or Change, or a writer,
// which end in it): one change is one undo step and one Modified notice,
// sent to the buffer's notifiers and then to its module's. A change that
// leaves the text as it was adds no step and sends nothing. A change costs
// what it replaces and the rows it touches (and the bytes between it and the
// change before, GapText.h): the text is never copied whole, nor its rows
// counted again. While a writer is alive the
// buffer refuses every other change (the writer's offsets refer to the text
// it started from); a closed or read-only buffer refuses them all.
//
// Closing sends ViewNotification(opRemove) for each view, then Destroyed to
// each notifier; afterwards the buffer answers as an empty, closed buffer.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/Registrations.h"
#include "host/text/SourceEncoding.h"
#include "host/text/Utf8Text.h"
#include "platform/ota/OtaEditor.h"
#include "platform/rtl/text/GapText.h"
#include "platform/rtl/text/LineIndex.h"

namespace qor::host {

class THostEditView;
class THostModule;

class THostBufferOptions final : public IOTABufferOptions {
 public:
  int GetBlockIndent() override { return blockIndent_; }
  void SetBlockIndent(int value) override { blockIndent_ = value; }
  bool GetUseTabCharacter() override { return useTabCharacter_; }
  void SetUseTabCharacter(bool value) override { useTabCharacter_ = value; }
  int GetTabWidth() override { return tabWidth_; }
  void SetTabWidth(int value) override { tabWidth_ = value; }
  String GetTabStops() override { return tabStops_; }
  void SetTabStops(const String& value) override { tabStops_ = value; }
  TTabStops Tabs() const { return TTabStops(tabWidth_, tabStops_); }

 private:
  int blockIndent_ = 2;
  bool useTabCharacter_ = false;
  int tabWidth_ = 8;
  String tabStops_ = u"9 17";
};

class THostEditBuffer final : public IOTAEditBuffer, public std::enable_shared_from_this<THostEditBuffer> {
 public:
  THostEditBuffer(String fileName, std::string text, long long initialDate,
                  std::shared_ptr<TRegistrationDirectory> directory);
  ~THostEditBuffer() override;

  // ---- IOTAEditor
  String GetFileName() override { return closed_ ? String() : fileName_; }
  bool GetModified() override { return !closed_ && modified_; }
  void MarkModified() override;
  void Show() override;
  std::shared_ptr<IOTAModule> GetModule() override;
  int AddNotifier(std::shared_ptr<IOTANotifier> notifier) override { return notifiers_.Add(std::move(notifier)); }
  void RemoveNotifier(int index) override { notifiers_.Remove(index); }
  // ---- IOTASourceEditor
  std::shared_ptr<IOTAEditReader> CreateReader() override;
  std::shared_ptr<IOTAEditWriter> CreateUndoableWriter() override;
  int GetEditViewCount() override { return static_cast<int>(views_.size()); }
  std::shared_ptr<IOTAEditView> GetEditView(int index) override;
  int GetLinesInBuffer() override { return closed_ ? 0 : lines_.RowCount(); }
  // ---- IOTAEditBuffer
  std::shared_ptr<IOTAEditView> GetTopView() override;
  std::shared_ptr<IOTABufferOptions> GetBufferOptions() override { return options_; }
  bool IsReadOnly() override { return readOnly_; }
  void SetIsReadOnly(bool value) override { readOnly_ = value; }
  long long GetInitialDate() override { return initialDate_; }

  // ---- the host's side
  const String& FileName() const { return fileName_; }
  void SetFileName(String fileName);
  // The whole text at once (it costs moving the bytes behind the last
  // change: keys and views use the members below).
  const std::string& Text() const { return text_.Whole(); }
  std::size_t Size() const { return text_.size(); }
  // A row's text without its line break (1-based rows), valid until the
  // next change or view of the text.
  std::string_view RowText(int row) const { return text_.View(lines_.RowStart(row), lines_.RowLength(row)); }
  // The count bytes at start (within the text), as one view, valid until
  // the next change or view of the text.
  std::string_view ByteView(std::size_t start, std::size_t count) const { return text_.View(start, count); }
  // The count bytes at start (clamped to the text).
  std::string Bytes(std::size_t start, std::size_t count) const;
  void AppendBytes(std::string& out, std::size_t start, std::size_t count) const;
  // What the changes of the text have copied so far (GapText.h).
  unsigned long long BytesMoved() const { return text_.MovedBytes(); }
  const TLineIndex& Lines() const { return lines_; }
  TTabStops Tabs() const { return options_->Tabs(); }
  const std::shared_ptr<THostBufferOptions>& Options() const { return options_; }
  bool IsClosed() const { return closed_; }
  bool WriterAlive() const { return writerAlive_; }
  void SetModified(bool value) { modified_ = value; }
  void SetInitialDate(long long date) { initialDate_ = date; }
  std::shared_ptr<THostModule> Module() const { return module_.lock(); }
  void SetModule(const std::shared_ptr<THostModule>& module) { module_ = module; }

  // The file's encoding (SourceEncoding.h), which a save writes again.
  TFileEncoding Encoding() const { return encoding_; }
  void SetEncoding(TFileEncoding encoding) { encoding_ = encoding; }
  // What the file on disk was when it was read or last written: its
  // modification time in nanoseconds and its size (-1 for no file).
  struct TDiskStamp {
    long long time = -1;
    long long size = -1;
    bool operator==(const TDiskStamp&) const = default;
  };
  const TDiskStamp& DiskStamp() const { return diskStamp_; }
  void SetDiskStamp(TDiskStamp stamp) { diskStamp_ = stamp; }

  // The count bytes at start (clamped to the text) become text, as one undo
  // step with one Modified notice; beforeNotices runs once the text and its
  // rows have changed, before anyone is told (the caret moves then). False
  // (no step, no notice) when nothing changes. Raises EInvalidOperation when
  // the buffer is closed or read only, or a writer is alive.
  bool Replace(std::size_t start, std::size_t count, std::string_view text,
               const std::function<void()>& beforeNotices = {});
  // The text becomes newText: Replace of what lies between the common start
  // and the common end.
  bool Change(std::string newText);
  // Replaces the text as the file was read again: not undoable (the history
  // is cleared), not modified, one Modified notice.
  void Reload(std::string text, long long date);
  // One step back or forth (a Modified notice each); false when there is
  // none, or the buffer refuses changes.
  [[nodiscard]] bool Undo();
  [[nodiscard]] bool Redo();
  int UndoCount() const { return static_cast<int>(undo_.size()); }
  int RedoCount() const { return static_cast<int>(redo_.size()); }
  // The largest chunk a reader hands out; 0 (the default) for no limit.
  void SetReaderChunkLimit(int bytes) { chunkLimit_ = bytes < 0 ? 0 : bytes; }
  int ReaderChunkLimit() const { return chunkLimit_; }

  // ---- views
  // A new view: ViewNotification(opInsert) goes out before the view is
  // listed; then it is listed and becomes the top view.
  std::shared_ptr<THostEditView> OpenView();
  // ViewNotification(opRemove) goes out while the view is still listed;
  // then it is unlisted and closed.
  void CloseView(const std::shared_ptr<THostEditView>& view);
  const std::vector<std::shared_ptr<THostEditView>>& Views() const { return views_; }
  std::shared_ptr<THostEditView> TopView() const { return topView_; }
  void SetTopView(const std::shared_ptr<THostEditView>& view);
  void NotifyViewActivated(const std::shared_ptr<THostEditView>& view);
  TRegistrations<IOTANotifier>& Notifiers() { return notifiers_; }

  void Close();

 private:
  friend class THostEditWriter;
  struct UndoStep {
    std::size_t start = 0;
    std::string removed;
    std::string inserted;
  };

  void CheckChangeable() const;
  // Takes the last step of from back (or forth) and keeps it in to.
  [[nodiscard]] bool Step(std::vector<UndoStep>& from, std::vector<UndoStep>& to, bool back);
  // Replaces the bytes in place, follows with the rows and tells the views
  // (not yet the notifiers).
  void Splice(std::size_t start, std::size_t count, std::string_view text);
  // Tells the views and notifiers that the text changed.
  void NotifyChanged();
  void NotifyModified();
  // The writer's end: the bytes from start to end of the text the writer
  // began with became replacement (nullptr: the writer failed).
  void WriterDone(std::size_t start, std::size_t end, const std::string* replacement) noexcept;

  String fileName_;
  TGapText text_;
  TLineIndex lines_;
  long long initialDate_ = 0;
  TFileEncoding encoding_ = TFileEncoding::Utf8;
  TDiskStamp diskStamp_;
  bool modified_ = false;
  bool readOnly_ = false;
  bool closed_ = false;
  bool closing_ = false;
  bool writerAlive_ = false;
  int chunkLimit_ = 0;
  std::shared_ptr<THostBufferOptions> options_;
  std::weak_ptr<THostModule> module_;
  std::vector<UndoStep> undo_;
  std::vector<UndoStep> redo_;
  std::vector<std::shared_ptr<THostEditView>> views_;
  std::shared_ptr<THostEditView> topView_;
  TRegistrations<IOTANotifier> notifiers_;
};

}  // namespace qor::host
