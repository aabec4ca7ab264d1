// The IDE version this build of the add-in is made for, and what depends on
// it. QOR_IDE_VERSION_ID (set by the build from QOR_IDE_VERSION, an IDE
// version id of foundation/stores/IDEVersions.h) picks it; the newest is the
// default.
//
//   ids 2 to 4 (Delphi 5 to 7)       TRavonExpert is the build's expert: no
//                                    splash-screen or about-box entries
//   ids 5 and 6 (BDS 1 and 2)        TQorBDSExpert: the two entries
//   ids 7 and later (BDS 3 onward)   TQorBDS3Expert: also the debugger's
//                                    ignored exception classes; the newest
//                                    build's class is TQorDIR19Expert
#pragma once

#include "foundation/stores/IDEVersions.h"
#include "platform/rtl/text/String.h"

#ifndef QOR_IDE_VERSION_ID
#define QOR_IDE_VERSION_ID 22
#endif

namespace qor {

inline constexpr int kIdeVersionId = QOR_IDE_VERSION_ID;
static_assert(kIdeVersionId >= kFirstExpertIDEVersion && kIdeVersionId <= kLastIDEVersion,
              "QOR_IDE_VERSION must name an IDE version with an expert library");

enum class TExpertGeneration { Delphi, Bds, Bds3 };
inline constexpr TExpertGeneration kExpertGeneration = kIdeVersionId < kFirstBdsIDEVersion ? TExpertGeneration::Delphi
                                                       : kIdeVersionId < kFirstBdsIDEVersion + 2
                                                           ? TExpertGeneration::Bds
                                                           : TExpertGeneration::Bds3;

// "Qor Lumen for Delphi 10.2 Tokyo": the about box's product line.
inline String IdeProductDescription() { return u"Qor Lumen for " + IDEVersionName(kIdeVersionId); }
// "\BDS 19": the suffix of the IDE-dependent settings keys.
inline String IdeSettingsSuffix() { return u"\\" + IDEVersionShortName(kIdeVersionId); }
// The class name of the build's expert.
inline const Char* IdeExpertClassName() {
  if constexpr (kIdeVersionId == kLastIDEVersion) return u"TQorDIR19Expert";
  if constexpr (kExpertGeneration == TExpertGeneration::Delphi) return u"TRavonExpert";
  if constexpr (kExpertGeneration == TExpertGeneration::Bds) return u"TQorBDSExpert";
  return u"TQorBDS3Expert";
}

}  // namespace qor
