/*
 * Tests the XML document wrapper: parsing text into a node tree reached by child position, editing
 * text nodes, building documents node by node, and writing them back out. Shape flattens a tree
 * depth first into path, name and value lines so a round trip can be compared node by node, and
 * DefaultHighScores builds a ten-entry document whose entries each hold Name, Score and Date. Bad
 * text or refused edits raise XmlException, bad indices OutOfBoundsException, and use of a null
 * node NilObjectException.
 */
#include "platform/xml/XmlDocument.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

using namespace platform;

namespace {

// Name and value of every node, depth first, with its position path, so that two documents can
// be compared node by node.
QStringList Shape(const Ref<XmlNode>& node, const QString& at = QStringLiteral("doc")) {
    // Each line reads like "doc/0/1 Score=" for an element, whose value is empty, with its text
    // child one level deeper.
    QStringList out{at + QLatin1Char(' ') + node->Name() + QLatin1Char('=') + node->Value()};
    for (int i = 0; i < node->ChildCount(); ++i)
        out += Shape(node->Child(i), at + QLatin1Char('/') + QString::number(i));
    return out;
}

QString DefaultHighScores() {
    QString text = QStringLiteral("<HighScores>");
    // Ten entries in descending score order, each Name then Score then Date, so child 1 of entry 9
    // is the Score holding "50".
    for (const char* score :
         {"15000", "10000", "7500", "5000", "3000", "2000", "1000", "500", "250", "50"})
        text +=
            QStringLiteral("<List><Name>Unknown</Name><Score>%1</Score><Date>None</Date></List>")
                .arg(QLatin1String(score));
    return text + QStringLiteral("</HighScores>");
}

} // namespace

TEST(Xml, EntriesAndFieldsAreReachedByPosition) {
    const auto doc = New<XmlDocument>(DefaultHighScores());
    const Ref<XmlNode> root = doc->FirstChild();
    ASSERT_TRUE(root);
    EXPECT_EQ(root->Name(), QStringLiteral("HighScores"));
    EXPECT_TRUE(root->Same(*doc->Root()));
    ASSERT_EQ(root->ChildCount(), 10);
    EXPECT_EQ(root->Child(9)->Child(1)->FirstChild()->Value(), QStringLiteral("50"));
    EXPECT_EQ(root->Child(0)->Child(0)->FirstChild()->Value(), QStringLiteral("Unknown"));
    EXPECT_EQ(root->Child(3)->Child(2)->Name(), QStringLiteral("Date"));
    // An element reads as empty; its text is its first child.
    EXPECT_EQ(root->Child(3)->Child(2)->Value(), QString());
    // A leaf has no first child, and a missing node raises where it is used.
    const Ref<XmlNode> text = root->Child(0)->Child(1)->FirstChild();
    // Text inside an element is a node of its own; a text node's first child is a null Ref, and
    // dereferencing it throws.
    EXPECT_TRUE(text->IsText());
    EXPECT_TRUE(text->FirstChild().IsNull());
    EXPECT_THROW(text->FirstChild()->Value(), NilObjectException);
}

TEST(Xml, ChildOutsideTheRangeRaises) {
    const auto doc = New<XmlDocument>(QStringLiteral("<a><b/><c/></a>"));
    const Ref<XmlNode> root = doc->Root();
    EXPECT_EQ(root->Child(1)->Name(), QStringLiteral("c"));
    // The root has two children, so 2, anything beyond and any negative index throw; an element
    // with no children throws even for 0.
    for (int index : {2, 3, -1, 1000})
        EXPECT_THROW(root->Child(index), OutOfBoundsException) << index;
    EXPECT_THROW(root->Child(0)->Child(0), OutOfBoundsException);
}

TEST(Xml, SetValueChangesTextAndRefusesElements) {
    const auto doc = New<XmlDocument>(DefaultHighScores());
    const Ref<XmlNode> entry = doc->Root()->Child(4);
    // The edit made through the held entry shows through a fresh walk from the root and in the
    // ToString output.
    entry->Child(0)->FirstChild()->SetValue(QStringLiteral("Ann"));
    EXPECT_EQ(doc->Root()->Child(4)->Child(0)->FirstChild()->Value(), QStringLiteral("Ann"));
    // Only text nodes take a value; an element and the document itself both refuse.
    EXPECT_THROW(entry->SetValue(QStringLiteral("x")), XmlException);
    EXPECT_THROW(doc->SetValue(QStringLiteral("x")), XmlException);
    EXPECT_TRUE(doc->ToString().contains(QStringLiteral("<Name>Ann</Name>")));
}

TEST(Xml, RoundTripKeepsEveryNodeInPlace) {
    // Mixes characters that must be escaped in text, both quote kinds, the CDATA end marker and
    // non-ASCII text, including a character outside the Basic Multilingual Plane.
    const QString awkward = QStringLiteral("<b>&\"Zoë\" 'x' ]]> 名前 😀</b> & <");
    auto doc = New<XmlDocument>(DefaultHighScores());
    doc->Root()->Child(0)->Child(0)->FirstChild()->SetValue(awkward);
    doc->Root()->Child(1)->Child(0)->FirstChild()->SetValue(QStringLiteral("  padded  "));

    const QString text = doc->ToString();
    // Output has no XML declaration and no newlines; '<' must be escaped, while '>' may be written
    // either way.
    EXPECT_FALSE(text.startsWith(QStringLiteral("<?xml")));
    EXPECT_FALSE(text.contains(QLatin1Char('\n')));
    EXPECT_TRUE(text.startsWith(QStringLiteral("<HighScores><List><Name>&lt;b>")) ||
                text.startsWith(QStringLiteral("<HighScores><List><Name>&lt;b&gt;")))
        << qPrintable(text);

    const auto back = New<XmlDocument>(text);
    EXPECT_EQ(Shape(back), Shape(doc));
    EXPECT_EQ(back->Root()->Child(0)->Child(0)->FirstChild()->Value(), awkward);
    EXPECT_EQ(back->Root()->Child(1)->Child(0)->FirstChild()->Value(),
              QStringLiteral("  padded  "));
    // Serialising the reparsed document reproduces the text exactly, so output is stable across
    // round trips.
    EXPECT_EQ(back->ToString(), text);
}

TEST(Xml, ControlCharactersNeverBreakTheOutput) {
    auto doc = New<XmlDocument>(QStringLiteral("<Name>x</Name>"));
    // The literal is split so the escape \x01 does not take the following B as another hex digit.
    doc->Root()->FirstChild()->SetValue(QStringLiteral("A\x01"
                                                       "B\x1F\tC"));
    const Ref<XmlDocument> back = XmlDocument::TryParse(doc->ToString());
    ASSERT_TRUE(back);
    // Control characters other than the tab are dropped on output, so the text still parses and
    // reads back as "AB\tC".
    EXPECT_EQ(back->Root()->FirstChild()->Value(), QStringLiteral("AB\tC"));
}

TEST(Xml, IndentedInputHasNoWhitespaceChildren) {
    const QString indented = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                            "<HighScores>\n"
                                            "  <List>\n"
                                            "    <Name> Ann </Name>\n"
                                            "\t<Score>500</Score>\r\n"
                                            "    <Date>None</Date>\n"
                                            "  </List>\n"
                                            "</HighScores>\n");
    const auto doc = New<XmlDocument>(indented);
    // The declaration and the whitespace-only text between elements leave no nodes: the document
    // has one child and the entry three, while the spaces inside Name are kept.
    ASSERT_EQ(doc->ChildCount(), 1);
    const Ref<XmlNode> root = doc->FirstChild();
    EXPECT_EQ(root->Name(), QStringLiteral("HighScores"));
    ASSERT_EQ(root->ChildCount(), 1);
    const Ref<XmlNode> entry = root->Child(0);
    ASSERT_EQ(entry->ChildCount(), 3);
    EXPECT_EQ(entry->Child(0)->FirstChild()->Value(), QStringLiteral(" Ann "));
    EXPECT_EQ(entry->Child(1)->FirstChild()->Value(), QStringLiteral("500"));
    EXPECT_EQ(entry->Child(2)->Name(), QStringLiteral("Date"));
}

TEST(Xml, MalformedTextRaisesOrGivesNull) {
    // Each input must both throw from the constructor and give a null Ref from TryParse: blank
    // text, unclosed or mismatched tags, an undeclared entity, two roots and plain text.
    for (const char* text : {"", "   ", "<HighScores>", "<a></b>", "<a>&nope;</a>", "<a/><b/>",
                             "not xml at all", "<List><Name>x</Name>"}) {
        EXPECT_THROW(XmlDocument{QString::fromLatin1(text)}, XmlException) << text;
        EXPECT_TRUE(XmlDocument::TryParse(QString::fromLatin1(text)).IsNull()) << text;
    }
    EXPECT_TRUE(XmlDocument::TryParse(QStringLiteral("<a/>")));
}

TEST(Xml, BuildingADocument) {
    auto doc = New<XmlDocument>();
    EXPECT_TRUE(doc->FirstChild().IsNull());
    EXPECT_TRUE(doc->Root().IsNull());
    // AppendChild returns the appended node, which lets the build chain down to the Name text; '&'
    // is written as &amp;.
    const Ref<XmlNode> root = doc->AppendChild(doc->CreateElement(QStringLiteral("HighScores")));
    const Ref<XmlNode> entry = root->AppendChild(doc->CreateElement(QStringLiteral("List")));
    entry->AppendChild(doc->CreateElement(QStringLiteral("Name")))
        ->AppendChild(doc->CreateTextNode(QStringLiteral("A & B")));
    EXPECT_EQ(doc->ToString(),
              QStringLiteral("<HighScores><List><Name>A &amp; B</Name></List></HighScores>"));

    // Each refused edit throws XmlException, and the ToString check after the loop shows none of
    // them changed the document.
    const struct {
        const char* name;
        std::function<void()> attempt;
    } refused[] = {
        {"second root", [&] { doc->AppendChild(doc->CreateElement(QStringLiteral("Other"))); }},
        {"text beside the root",
         [&] { doc->AppendChild(doc->CreateTextNode(QStringLiteral("t"))); }},
        {"child of text",
         [&] {
             doc->Root()->Child(0)->Child(0)->FirstChild()->AppendChild(
                 doc->CreateElement(QStringLiteral("x")));
         }},
        {"into itself", [&] { entry->AppendChild(root); }},
        {"bad name", [&] { doc->CreateElement(QStringLiteral("two words")); }},
    };
    for (const auto& r : refused)
        EXPECT_THROW(r.attempt(), XmlException) << r.name;
    EXPECT_THROW(root->AppendChild(nullptr), NilObjectException);
    EXPECT_EQ(doc->ToString(),
              QStringLiteral("<HighScores><List><Name>A &amp; B</Name></List></HighScores>"));

    // A node from another document is copied in.
    const auto other = New<XmlDocument>(QStringLiteral("<Date>None</Date>"));
    // The returned node is the one now under entry, with its own text child, while the source
    // document serialises as before.
    const Ref<XmlNode> copied = entry->AppendChild(other->Root());
    EXPECT_EQ(entry->ChildCount(), 2);
    EXPECT_EQ(copied->FirstChild()->Value(), QStringLiteral("None"));
    EXPECT_EQ(other->ToString(), QStringLiteral("<Date>None</Date>"));
}

TEST(Xml, NodesKeepTheirDocumentAlive) {
    Ref<XmlNode> name;
    {
        const auto doc = New<XmlDocument>(DefaultHighScores());
        // name outlives the doc Ref's scope; reading it afterwards shows a node keeps its document
        // alive.
        name = doc->Root()->Child(2)->Child(0);
    }
    EXPECT_EQ(name->FirstChild()->Value(), QStringLiteral("Unknown"));
}

TEST(Xml, CdataIsTextAndCommentsAreNot) {
    const auto doc =
        New<XmlDocument>(QStringLiteral("<a><b><![CDATA[ x<y ]]></b><!-- note --></a>"));
    // A CDATA section becomes a text node holding its raw content, spaces and '<' included; the
    // comment is child 1 of a but neither text nor element.
    const Ref<XmlNode> cdata = doc->Root()->Child(0)->FirstChild();
    EXPECT_TRUE(cdata->IsText());
    EXPECT_EQ(cdata->Value(), QStringLiteral(" x<y "));
    const Ref<XmlNode> comment = doc->Root()->Child(1);
    EXPECT_FALSE(comment->IsText());
    EXPECT_FALSE(comment->IsElement());
    // After a round trip through ToString the CDATA text reads back unchanged.
    EXPECT_EQ(New<XmlDocument>(doc->ToString())->Root()->Child(0)->FirstChild()->Value(),
              QStringLiteral(" x<y "));
}
