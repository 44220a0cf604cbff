#pragma once

#include "platform/errors/Ref.h"

#include <QDomDocument>
#include <QDomNode>
#include <QString>

namespace platform {

// A node of an XmlDocument, handed out by Ref: each call makes a small handle onto the same
// underlying node, so two handles compare unequal as Refs but Same() tells. A handle keeps its
// document alive.
class XmlNode {
public:
    XmlNode(QDomNode node, QDomDocument document);
    virtual ~XmlNode() = default;

    // Null for a node without children.
    Ref<XmlNode> FirstChild() const;
    // Raises OutOfBoundsException outside 0 .. ChildCount() - 1.
    Ref<XmlNode> Child(int index) const;
    int ChildCount() const;

    // The tag of an element; "#text" for text, "#document" for the document.
    QString Name() const;
    // The text of a text node; "" for an element or the document.
    QString Value() const;
    // Text nodes only; raises XmlException on an element or the document. A CDATA section given
    // a value that holds "]]>" becomes a plain text node in its place.
    void SetValue(const QString& text);

    bool IsElement() const { return mNode.isElement(); }
    bool IsText() const { return mNode.isText(); } // CDATA included
    bool Same(const XmlNode& other) const { return mNode == other.mNode; }

    // Appends child as the last child (moving it when it has a place already) and returns it; a
    // node of another document is copied in and the copy returned. Raises XmlException when
    // this node cannot take it: a text node, a second root, text beside the root, or a node
    // into itself.
    Ref<XmlNode> AppendChild(const Ref<XmlNode>& child);

protected:
    QDomNode mNode;
    QDomDocument mDocument;
};

// An XML document. Whitespace-only text between elements is dropped after every parse, so
// children are reached by position, and so are the declaration and any other processing
// instruction beside the root element. ToString writes no declaration and no line breaks or
// indentation; text is escaped.
class XmlDocument final : public XmlNode {
public:
    XmlDocument();
    // Raises XmlException on malformed text.
    explicit XmlDocument(const QString& text);
    // Null on malformed text.
    static Ref<XmlDocument> TryParse(const QString& text);

    // The root element; null in an empty document.
    Ref<XmlNode> Root() const;

    // Raises XmlException for a name that is not an XML name.
    Ref<XmlNode> CreateElement(const QString& name);
    // Characters that XML 1.0 cannot hold (most control characters) are left out, so that the
    // text always parses back.
    Ref<XmlNode> CreateTextNode(const QString& text);

    QString ToString() const;

private:
    explicit XmlDocument(QDomDocument document);
};

} // namespace platform
