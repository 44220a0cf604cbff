#include "platform/xml/XmlDocument.h"

#include "platform/errors/Exceptions.h"

#include <QDomImplementation>

namespace platform {
namespace {

bool AllowedInXml(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

QString WithoutInvalidCharacters(const QString& text) {
    QString kept;
    kept.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            kept += c;
            kept += text[++i];
        } else if (!c.isSurrogate() && AllowedInXml(c.unicode())) {
            kept += c;
        }
    }
    return kept;
}

// QDom does not count CDATA sections as character data.
bool HoldsText(const QDomNode& node) {
    return node.isCharacterData() || node.isText();
}

bool WhitespaceOnly(const QDomNode& node) {
    return node.isText() && !node.isCDATASection() && node.nodeValue().trimmed().isEmpty();
}

// Indentation between elements would otherwise take child positions.
void RemoveWhitespaceText(QDomNode parent) {
    QDomNode child = parent.firstChild();
    while (!child.isNull()) {
        const QDomNode next = child.nextSibling();
        if (WhitespaceOnly(child))
            parent.removeChild(child);
        else if (child.hasChildNodes())
            RemoveWhitespaceText(child);
        child = next;
    }
}

QDomDocument ParseOrRaise(const QString& text) {
    QDomDocument document;
    QString message;
    int line = 0;
    int column = 0;
    if (!document.setContent(text, &message, &line, &column))
        throw XmlException(QStringLiteral("XML parse error at line %1, column %2: %3")
                               .arg(line)
                               .arg(column)
                               .arg(message));
    // The declaration arrives as a processing instruction; it is not part of the content, and
    // neither are the other instructions beside the root. They are dropped: the parser takes
    // some (such as "<?$?>") that it refuses once they are written back.
    for (QDomNode child = document.firstChild(); !child.isNull();) {
        const QDomNode next = child.nextSibling();
        if (child.isProcessingInstruction())
            document.removeChild(child);
        child = next;
    }
    RemoveWhitespaceText(document);
    return document;
}

// A default QDomDocument gets its storage only when a node is first made, which would leave
// earlier copies of it behind; making one at once gives every copy the same document.
QDomDocument EmptyDocument() {
    QDomDocument document;
    document.createComment(QString());
    return document;
}

bool IsSelfOrAncestor(const QDomNode& candidate, QDomNode node) {
    for (; !node.isNull(); node = node.parentNode()) {
        if (node == candidate)
            return true;
    }
    return false;
}

} // namespace

XmlNode::XmlNode(QDomNode node, QDomDocument document)
    : mNode(std::move(node)), mDocument(std::move(document)) {}

Ref<XmlNode> XmlNode::FirstChild() const {
    const QDomNode child = mNode.firstChild();
    if (child.isNull())
        return nullptr;
    return New<XmlNode>(child, mDocument);
}

Ref<XmlNode> XmlNode::Child(int index) const {
    if (index < 0)
        throw OutOfBoundsException(QStringLiteral("XML child %1").arg(index));
    QDomNode child = mNode.firstChild();
    for (int i = 0; i < index && !child.isNull(); ++i)
        child = child.nextSibling();
    if (child.isNull())
        throw OutOfBoundsException(QStringLiteral("XML child %1").arg(index));
    return New<XmlNode>(child, mDocument);
}

int XmlNode::ChildCount() const {
    int count = 0;
    for (QDomNode child = mNode.firstChild(); !child.isNull(); child = child.nextSibling())
        ++count;
    return count;
}

QString XmlNode::Name() const {
    return mNode.nodeName();
}

QString XmlNode::Value() const {
    return HoldsText(mNode) ? mNode.nodeValue() : QString();
}

void XmlNode::SetValue(const QString& text) {
    if (!HoldsText(mNode))
        throw XmlException(QStringLiteral("The value of %1 cannot be set").arg(Name()));
    const QString value = WithoutInvalidCharacters(text);
    if (mNode.isCDATASection() && value.contains(QLatin1String("]]>"))) {
        // A CDATA section is written out as it stands, and "]]>" would end it early: the value
        // goes into a plain text node, which is escaped, in the section's place.
        const QDomText plain = mDocument.createTextNode(value);
        QDomNode parent = mNode.parentNode();
        if (!parent.isNull())
            parent.replaceChild(plain, mNode);
        mNode = plain;
        return;
    }
    mNode.setNodeValue(value);
}

Ref<XmlNode> XmlNode::AppendChild(const Ref<XmlNode>& child) {
    QDomNode node = child->mNode;
    if (HoldsText(mNode))
        throw XmlException(QStringLiteral("A text node has no children"));
    if (node.ownerDocument() != mDocument)
        node = mDocument.importNode(node, true);
    else if (IsSelfOrAncestor(node, mNode))
        throw XmlException(QStringLiteral("A node cannot be appended into itself"));
    if (mNode.isDocument()) {
        if (node.isElement() && !mNode.toDocument().documentElement().isNull() &&
            mNode.toDocument().documentElement() != node)
            throw XmlException(QStringLiteral("A document has one root element"));
        if (node.isText())
            throw XmlException(QStringLiteral("Text cannot stand beside the root element"));
    }
    const QDomNode appended = mNode.appendChild(node);
    if (appended.isNull())
        throw XmlException(
            QStringLiteral("%1 cannot be appended to %2").arg(node.nodeName(), Name()));
    return New<XmlNode>(appended, mDocument);
}

XmlDocument::XmlDocument() : XmlDocument(EmptyDocument()) {}

XmlDocument::XmlDocument(const QString& text) : XmlDocument(ParseOrRaise(text)) {}

XmlDocument::XmlDocument(QDomDocument document) : XmlNode(document, document) {}

Ref<XmlDocument> XmlDocument::TryParse(const QString& text) {
    try {
        return New<XmlDocument>(text);
    } catch (const XmlException&) {
        return nullptr;
    }
}

Ref<XmlNode> XmlDocument::Root() const {
    const QDomElement root = mDocument.documentElement();
    if (root.isNull())
        return nullptr;
    return New<XmlNode>(root, mDocument);
}

Ref<XmlNode> XmlDocument::CreateElement(const QString& name) {
    // Without this policy QDom accepts any name and writes XML that does not parse.
    QDomImplementation::setInvalidDataPolicy(QDomImplementation::ReturnNullNode);
    const QDomElement element = mDocument.createElement(name);
    if (element.isNull())
        throw XmlException(QStringLiteral("Not an XML name: %1").arg(name));
    return New<XmlNode>(element, mDocument);
}

Ref<XmlNode> XmlDocument::CreateTextNode(const QString& text) {
    return New<XmlNode>(mDocument.createTextNode(WithoutInvalidCharacters(text)), mDocument);
}

QString XmlDocument::ToString() const {
    return mDocument.toString(-1);
}

} // namespace platform
