/*
 * Keeps the main game's ten-place list as an XML file in the program's data folder, and the
 * invader game's single best score in the preferences file. GetHighScores loads the list at
 * start-up. It sets aside a file that fails IsWellFormedList and falls back to DefaultList, so the
 * other functions can reach fields by position without checking. CheckHighScore finds a place with
 * PlaceFor and hands it to the name-entry hook. Enter shifts the list, and SaveHighScores rewrites
 * the whole file.
 */
#include "core/HighScores.h"

#include "core/App.h"
#include "core/Module1.h"
#include "core/Services.h"
#include "platform/app/MessageDialog.h"
#include "platform/errors/Numbers.h"
#include "platform/files/FolderItem.h"
#include "platform/files/Strings.h"
#include "platform/files/TextStreams.h"
#include "platform/threads/Thread.h"
#include "platform/xml/XmlDocument.h"

using platform::Ref;
using platform::XmlDocument;
using platform::XmlNode;

namespace {

constexpr int kEntries = 10;
constexpr int kFields = 3; // Name, Score, Date

// Uses the same folder name that the application creates at start-up.
Ref<platform::FolderItem> HighScoreFile() {
    return platform::UserFolders::ApplicationData()
        ->Child(QStringLiteral("Korvane"))
        ->Child(QStringLiteral("HighScores.xml"));
}

// The first free name for a damaged list file: HighScores.xml.bad, then .bad2, .bad3 and so on,
// so that a file set aside on an earlier start is never replaced.
QString SetAsideName(const platform::FolderItem& file) {
    const QString base = file.Name() + QStringLiteral(".bad");
    const auto folder = file.Parent();
    QString name = base;
    // For example, with .bad and .bad2 present: .bad exists, so .bad2 is tried; it exists, so
    // .bad3 is tried, found free and returned. The count stops at 1000.
    for (int n = 2; folder && folder->Child(name)->Exists() && n <= 1000; ++n)
        name = base + QString::number(n);
    return name;
}

// Field 0 is Name, 1 is Score and 2 is Date; the result is the field's text node, whose presence
// the well-formedness check guarantees.
Ref<XmlNode> Field(const XmlDocument& list, int entry, int field) {
    return list.Root()->Child(entry)->Child(field)->FirstChild();
}

} // namespace

namespace HighScores {

Ref<XmlDocument> DefaultList() {
    // Ordered best first, as PlaceFor expects.
    static const int scores[kEntries] = {15000, 10000, 7500, 5000, 3000, 2000, 1000, 500, 250, 50};
    QString text = QStringLiteral("<HighScores>");
    for (int score : scores)
        text +=
            QStringLiteral("<List><Name>Unknown</Name><Score>%1</Score><Date>None</Date></List>")
                .arg(score);
    text += QStringLiteral("</HighScores>");
    return platform::New<XmlDocument>(text);
}

// Checks the shape only; the scores are not checked to be numbers or to be in order.
bool IsWellFormedList(const XmlDocument& document) {
    const auto root = document.Root();
    if (!root || root->ChildCount() != kEntries)
        return false;
    for (int i = 0; i < kEntries; ++i) {
        const auto entry = root->Child(i);
        if (!entry->IsElement() || entry->ChildCount() != kFields)
            return false;
        for (int k = 0; k < kFields; ++k) {
            const auto field = entry->Child(k);
            if (!field->IsElement() || field->ChildCount() != 1 || !field->FirstChild()->IsText())
                return false;
        }
    }
    return true;
}

int32_t PlaceFor(const XmlDocument& list, int32_t score) {
    int32_t place = -1;
    // Walks up from the last entry, so the place finally kept is the best entry below the score.
    // With the default list, 6000 gets place 3 (the 5000), while exactly 5000 gets place 4.
    for (int i = kEntries - 1; i >= 0; --i) {
        if (platform::Val(Field(list, i, 1)->Value()) < score)
            place = i;
        platform::Thread::Yield();
    }
    return place;
}

QString CleanName(const QString& name) {
    QString clean;
    clean.reserve(name.size());
    for (QChar c : name) {
        // The trimming afterwards still strips tabs and blanks at either end, so "\tAce " becomes
        // "Ace".
        if (c == u'\t' || c.category() != QChar::Other_Control)
            clean += c;
    }
    return clean.trimmed();
}

void Enter(XmlDocument& list, int32_t place, const QString& name, int32_t score,
           const QString& date) {
    // Copies from the bottom up, so each entry is read before it is overwritten. With place 3,
    // entries 9 down to 4 take entries 8 down to 3, and the old entry 9 is lost.
    for (int i = kEntries - 1; i > place; --i) {
        for (int k = 0; k < kFields; ++k)
            Field(list, i, k)->SetValue(Field(list, i - 1, k)->Value());
    }
    Field(list, place, 0)->SetValue(CleanName(name));
    Field(list, place, 1)->SetValue(QString::number(score));
    Field(list, place, 2)->SetValue(date);
}

} // namespace HighScores

namespace Module1 {

void GetHighScores() {
    const auto file = HighScoreFile();
    Ref<XmlDocument> list;
    // A missing or unreadable file gives no stream, so the defaults are used and the disk stays
    // untouched until the next save.
    if (const auto stream = file->OpenAsTextFile()) {
        const QString text = stream->ReadAll();
        stream->Close();
        list = XmlDocument::TryParse(text);
        if (!list || !HighScores::IsWellFormedList(*list)) {
            // Keep the damaged file for the player to look at; the next save writes a good one.
            file->RenameTo(SetAsideName(*file));
            list.Reset();
        }
    }
    myhighScores = list ? list : HighScores::DefaultList();

    QString invader;
    App::Instance().myINI->GetPreference(QStringLiteral("Scores"), QStringLiteral("Invader"),
                                         invader);
    // Read from Scores/Invader in the preferences file, so myINI must already exist.
    InvaderHighScore = platform::ToInt32(platform::Val(invader));
}

void SaveHighScores() {
    try {
        const auto out = HighScoreFile()->CreateTextFile();
        // Even when the list file cannot be created, the invader score below is still written to
        // the preferences.
        if (!out) {
            platform::MsgBox(QStringLiteral("Error finding high scores file!"));
        } else {
            out->Write(myhighScores->ToString());
            out->Close();
        }
        App::Instance().myINI->SetPreference(QStringLiteral("Scores"), QStringLiteral("Invader"),
                                             QString::number(InvaderHighScore));
    } catch (const std::exception&) {
        platform::MsgBox(QStringLiteral("Error saving high scores!"));
    }
}

void CheckHighScore(int32_t score) {
    const int32_t place = HighScores::PlaceFor(*myhighScores, score);
    // A place of -1 means the score does not enter; the entry window is also skipped while the
    // hook is unset.
    if (place >= 0 && Services::RunNameEntry)
        Services::RunNameEntry(place, score);
}

} // namespace Module1
