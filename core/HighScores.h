#pragma once

#include "platform/errors/Ref.h"

#include <QString>

#include <cstdint>

namespace platform {
class XmlDocument;
}

// Helpers of the high-score store beside Module1's GetHighScores, SaveHighScores and
// CheckHighScore. The list is ten List entries of Name, Score and Date, best first, reached by
// position.
namespace HighScores {

// The ten default entries.
platform::Ref<platform::XmlDocument> DefaultList();

// True when the document holds exactly ten entries of three fields, each field holding one text.
bool IsWellFormedList(const platform::XmlDocument& document);

// The place (0 best) a score takes: under every entry with an equal or higher score; -1 when it
// does not enter. Yields to the game threads after each entry it reads.
int32_t PlaceFor(const platform::XmlDocument& list, int32_t score);

// A name as it is stored: without control characters (tabs excepted) and without leading and
// trailing blanks.
QString CleanName(const QString& name);

// Moves entries place..8 one down (the last entry drops out) and writes the new entry at place.
void Enter(platform::XmlDocument& list, int32_t place, const QString& name, int32_t score,
           const QString& date);

} // namespace HighScores
