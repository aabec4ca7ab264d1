/*
 * Reads and writes an object's published properties as text. TObjectAccess holds the property list
 * of one instance, rebuilt when the instance or the kinds change, so an index lasts only until
 * then. SetPropValue sends text through SetFromText, and an exception raised there goes to
 * ConversionError, which calls OnError or else shows an error box unless it is an EAbort. The free
 * routines wrap a short-lived TObjectAccess and match properties by name. An object without
 * published access gets an empty list, so lookups by name fail on it.
 */
#include "foundation/stores/ObjectAccess.h"

#include "foundation/core/UserQuestions.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

bool IsStringKind(TTypeKind kind) {
  return kind == tkString || kind == tkLString || kind == tkWString || kind == tkUString;
}

// The kinds that have a text form to set from.
bool IsTextKind(TTypeKind kind) {
  switch (kind) {
    case tkInteger:
    case tkChar:
    case tkWChar:
    case tkEnumeration:
    case tkFloat:
    case tkSet:
    case tkInt64: return true;
    default: return IsStringKind(kind);
  }
}

bool StartsLikeNumber(StringView text) {
  // Empty text counts as a number, so SetFromText hands it to StrToInt, which raises, instead of
  // asking identToInt.
  if (text.empty()) return true;
  Char c = text[0];
  return c == u'$' || c == u'+' || c == u'-' || (c >= u'0' && c <= u'9');
}

// The exception display of the application: an error box with the message.
void ShowException(const String& message) { AskUser(message, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK}); }

}  // namespace

void RaiseObjectAccessError(const String& message) { throw EObjectAccessError(message); }

String PropFloatToText(double value) { return FloatToStr(value); }

double PropTextToFloat(StringView text) {
  double value = 0;
  if (TryStrToFloat(text, value)) return value;
  // Values written where ',' was the decimal separator.
  size_t comma = text.find(u',');
  // Only a single comma without a point is taken as the decimal separator: 3,5 becomes 3.5, while
  // 1,234.5 is left as it is.
  if (comma != StringView::npos && text.find(u',', comma + 1) == StringView::npos &&
      text.find(u'.') == StringView::npos) {
    String dotted(text);
    dotted[comma] = u'.';
    if (TryStrToFloat(dotted, value)) return value;
  }
  return StrToFloat(text);  // raises the conversion error for the text as given
}

// ---- TObjectAccess -----------------------------------------------------------------

TObjectAccess::TObjectAccess(TObject* instance) { SetInstance(instance); }

void TObjectAccess::SetInstance(TObject* instance) {
  instance_ = instance;
  // Must precede Rebuild, which lists the properties through published_.
  published_ = AsPublished(instance);
  Rebuild();
}

void TObjectAccess::SetKinds(TTypeKinds kinds) {
  if (kinds == kinds_) return;
  kinds_ = kinds;
  Rebuild();
}

void TObjectAccess::Rebuild() {
  // Cleared first so that no properties of an earlier instance stay when the new one has no
  // published access.
  props_.clear();
  if (published_) props_ = GetPropList(published_->PublishedClassInfo(), kinds_, true);
}

String TObjectAccess::UnitName() const { return published_ ? published_->PublishedClassInfo().UnitName() : String(); }

bool TObjectAccess::FindProp(StringView name, int& index) const {
  for (size_t i = 0; i < props_.size(); ++i) {
    if (SameText(props_[i]->name, name)) {
      index = static_cast<int>(i);
      return true;
    }
  }
  return false;
}

const TPropInfo& TObjectAccess::GetPropInfo(int index) const {
  // The negative test comes before the cast, which would turn -1 into a huge index.
  if (index < 0 || index >= Count()) throw EListError(Format(u"List index out of bounds (%d)", {index}));
  return *props_[static_cast<size_t>(index)];
}

bool TObjectAccess::IsStored(int index) const {
  const TPropInfo& prop = GetPropInfo(index);
  return published_ && prop.IsStored(*published_);
}

String TObjectAccess::GetPropValue(int index) const {
  const TPropInfo& prop = GetPropInfo(index);
  // A write-only property reads as empty text, which a caller cannot tell from an empty value, so
  // test CanRead first where that matters.
  if (!published_ || !prop.CanRead()) return String();
  const IPublished& obj = *published_;
  switch (prop.Kind()) {
    case tkInteger: {
      long long value = GetOrdProp(obj, prop);
      String ident;
      // A number without an identifier falls through to its digits.
      if (useIdentConversion_ && prop.type->intToIdent && prop.type->intToIdent(static_cast<int>(value), ident)) {
        return ident;
      }
      return IntToStr(value);
    }
    case tkChar:
    case tkWChar: {
      long long code = GetOrdProp(obj, prop);
      // Code 0 reads as "" (which writes back as 0), so no NUL reaches a file.
      return code == 0 ? String() : String(1, static_cast<Char>(code));
    }
    case tkEnumeration: return GetEnumName(*prop.type, GetOrdProp(obj, prop));
    case tkFloat: return PropFloatToText(GetFloatProp(obj, prop));
    case tkString:
    case tkLString:
    case tkWString:
    case tkUString: return GetStrProp(obj, prop);
    case tkSet:
      return prop.type->compType ? SetToText(static_cast<std::uint32_t>(GetOrdProp(obj, prop)), *prop.type->compType)
                                 : String(u"[]");
    case tkInt64: return IntToStr(GetOrdProp(obj, prop));
    default:
      // Object references and methods have no text form.
      return String();
  }
}

void TObjectAccess::SetFromText(const TPropInfo& prop, const String& text) {
  IPublished& obj = *published_;
  TTypeKind kind = prop.Kind();
  // The kind is tested before CanWrite, so a method or object reference is reported as such even
  // when it is read-only. SetPropValue has already made sure that published_ is set.
  if (kind == tkMethod) throw EObjectAccessError(u"Set tkMethod");
  if (kind == tkUnknown) throw EObjectAccessError(u"tkUnknown");
  // Object references (and kinds without a text form) are never taken from text.
  if (!IsTextKind(kind)) throw EObjectAccessError(u"Unsupported type kind");
  if (!prop.CanWrite()) throw EPropertyError(u"Property is read-only");
  switch (kind) {
    case tkInteger: {
      if (useIdentConversion_ && prop.type->identToInt && !StartsLikeNumber(text)) {
        int value = 0;
        if (prop.type->identToInt(text, value)) {
          SetOrdProp(obj, prop, value);
          return;
        }
      }
      // An unknown identifier also gets here, and StrToInt raises for it.
      SetOrdProp(obj, prop, StrToInt(text));
      return;
    }
    case tkChar:
    case tkWChar: SetOrdProp(obj, prop, text.empty() ? 0 : static_cast<long long>(text[0])); return;
    case tkEnumeration: {
      int value = GetEnumValue(*prop.type, text);
      // An unknown name raises nothing and leaves the property unchanged, so
      // LoadPublishedPropsFromRegistry has to test enumeration text itself to report it.
      if (value >= 0) SetOrdProp(obj, prop, value);
      return;
    }
    case tkFloat: SetFloatProp(obj, prop, PropTextToFloat(text)); return;
    case tkSet: SetOrdProp(obj, prop, prop.type->compType ? TextToSet(*prop.type->compType, text) : 0); return;
    case tkInt64: SetOrdProp(obj, prop, StrToInt64(text)); return;
    // Only the string kinds are left, as IsTextKind has let no others through.
    default: SetStrProp(obj, prop, text); return;
  }
}

void TObjectAccess::SetPropValue(int index, const String& text) {
  // Outside the try, so a bad index reaches the caller as EListError and not as a conversion
  // error.
  const TPropInfo& prop = GetPropInfo(index);
  if (!published_) return;
  try {
    SetFromText(prop, text);
  } catch (const Exception& e) {
    ConversionError(e, prop.name, text);
  }
}

void TObjectAccess::ConversionError(const Exception& e, const String& propName, const String& text) {
  // A handler is also given EAbort; only without one is that exception dropped silently.
  if (OnError) {
    OnError(e, propName, text);
    return;
  }
  if (dynamic_cast<const EAbort*>(&e)) return;
  ShowException(Format(u"%s\r%s is not a valid value for %s", {e.Message(), text, propName}));
}

// ---- routines ----------------------------------------------------------------------

bool GetPublishedProp(TObject* obj, StringView name, String& value) {
  TObjectAccess access(obj);
  int index = 0;
  if (!access.FindProp(name, index)) return false;
  value = access.GetPropValue(index);
  return true;
}

// The result tells that the property was found, not that the text was accepted, since SetPropValue
// handles conversion errors itself.
bool SetPublishedProp(TObject* obj, StringView name, const String& value) {
  TObjectAccess access(obj);
  int index = 0;
  if (!access.FindProp(name, index)) return false;
  access.SetPropValue(index, value);
  return true;
}

void CopyPublishedProps(TObject* source, TObject* dest, TTypeKinds kinds) {
  TObjectAccess from(source);
  from.SetKinds(kinds);
  TObjectAccess to(dest);
  to.SetKinds(kinds);
  for (int i = 0; i < to.Count(); ++i) {
    if (!to.CanWrite(i)) continue;
    int j = 0;
    // FindProp has to come first, because it sets j for CanRead.
    if (!from.FindProp(to.GetPropName(i), j) || !from.CanRead(j)) continue;
    // Text is the common form, so the two properties may differ in type. Text the target cannot
    // convert ends in the error box, as no OnError is set here.
    to.SetPropValue(i, from.GetPropValue(j));
  }
}

void LoadPublishedPropsFromRegistry(TObject* obj, TRegistry& registry, const TUnreadableValueEvent& onUnreadable) {
  TObjectAccess access(obj);
  int current = 0;
  const auto unreadable = [&](const String& text, const String& reason) {
    onUnreadable(TUnreadableValue{access.GetPropName(current), text, reason, access.GetPropValue(current)});
  };
  // Without a handler, each conversion error shows a box of its own instead.
  if (onUnreadable)
    access.OnError = [&](const Exception& e, const String&, const String& text) { unreadable(text, e.Message()); };
  for (int i = 0; i < access.Count(); ++i) {
    if (!access.CanWrite(i)) continue;
    const String& name = access.GetPropName(i);
    if (!registry.ValueExists(name)) continue;
    // Both callbacks report on this index, so it is set before anything below can fail.
    current = i;
    String text;
    try {
      text = registry.ReadString(name);
    } catch (const ERegistryException&) {
      // Not a string value: as if it were missing.
      if (onUnreadable) unreadable(String(), u"not a string value");
      continue;
    }
    const TPropInfo& prop = access.GetPropInfo(i);
    if (onUnreadable && prop.Kind() == tkEnumeration && GetEnumValue(*prop.type, text) < 0) {
      unreadable(text, u"not a value of " + String(prop.type->name));
      continue;
    }
    access.SetPropValue(i, text);
  }
}

void SavePublishedPropsToRegistry(TObject* obj, TRegistry& registry) {
  TObjectAccess access(obj);
  // One file write for the whole object instead of one per property.
  TRegistryTransaction transaction(registry.RootKey());
  for (int i = 0; i < access.Count(); ++i) {
    // A property that is not stored is passed over, and a value saved for it earlier stays in the
    // registry.
    if (access.CanReadWrite(i) && access.IsStored(i))
      registry.WriteString(access.GetPropName(i), access.GetPropValue(i));
  }
  // An exception in the loop leaves without reaching the commit.
  transaction.Commit();
}

}  // namespace qor
