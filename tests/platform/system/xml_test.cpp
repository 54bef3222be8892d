// The XML reader: the asset-version list's form, and documents it refuses.
#include <gtest/gtest.h>

#include "platform/system/xml.h"

namespace vk {
namespace {

TEST(Xml, ReadsTheSerialisedListOfAssets) {
    // What the list's serialiser writes: a UTF-16 declaration over UTF-8 text.
    const char* text = R"(<?xml version="1.0" encoding="utf-16"?>
<ArrayOfAssetType xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:xsd="http://www.w3.org/2001/XMLSchema">
  <AssetType>
    <link>https://example.org/OnlineAssets/chennai.bundle</link>
    <version>3</version>
    <changes>New &amp; faster &lt;depot&gt; &#x20B9; &#8377;</changes>
    <label>Chennai — route</label>
  </AssetType>
  <AssetType><link/><version>1</version><changes></changes><label>Coach</label></AssetType>
</ArrayOfAssetType>)";
    // The second argument names the document in errors: the refusal test passes "list.xml" and
    // reads it back from e.source().
    XmlElement root = parseXml(text, "AssetVersions.txt");
    EXPECT_EQ(root.name, "ArrayOfAssetType");
    ASSERT_NE(root.attribute("xmlns:xsi"), nullptr);
    EXPECT_EQ(*root.attribute("xmlns:xsd"), "http://www.w3.org/2001/XMLSchema");
    auto entries = root.childrenNamed("AssetType");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]->childText("link"), "https://example.org/OnlineAssets/chennai.bundle");
    EXPECT_EQ(entries[0]->childText("version"), "3");
    // The named references decode to & < >, and the hexadecimal and decimal ones meet in one
    // character, since 0x20B9 = 8192 + 176 + 9 = 8377.
    EXPECT_EQ(entries[0]->childText("changes"), "New & faster <depot> \u20B9 \u20B9");
    EXPECT_EQ(entries[0]->childText("label"), "Chennai \u2014 route");
    // An element written as <link/> is present and reads as empty text, while a name with no
    // element gives a null child.
    EXPECT_EQ(entries[1]->childText("link"), "");
    EXPECT_EQ(entries[1]->child("missing"), nullptr);
    // The line breaks and indentation between the two entries add no children.
    EXPECT_EQ(root.children.size(), 2u);
}

TEST(Xml, RefusesDocumentTypesEntitiesAndMalformedOrHugeInput) {
    struct Case {
        const char* what;
        std::string text;
        const char* message;
    } cases[] = {
        {"a document type", "<!DOCTYPE a><a/>", "document type"},
        {"billion laughs",
         "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\"><!ENTITY lol2 \"&lol;&lol;&lol;\">]>"
         "<lolz>&lol2;</lolz>",
         "document type"},
        {"an external entity", "<!DOCTYPE a [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><a>&x;</a>", "document type"},
        {"an undeclared entity", "<a>&nbsp;</a>", "undefined entity"},
        {"unclosed", "<a><b></a>", "mismatched tag"},
        {"empty", "", "no element found"},
        {"text only", "just words", "syntax error"},
        {"two roots", "<a/><b/>", "junk after document element"},
        {"deep", std::string(100, '<') + "", "not well-formed"},
        {"nested too deeply", [] {
             // Seventy levels pass the limit of 64, and the closing tags balance the opening ones,
             // so depth is the sole fault.
             std::string s;
             for (int i = 0; i < 70; ++i) s += "<a>";
             for (int i = 0; i < 70; ++i) s += "</a>";
             return s;
         }(),
         "nested more than 64"},
        {"bad UTF-8", "<a>\xFF\xFE</a>", "invalid token"},
    };
    for (const Case& c : cases) {
        try {
            // An accepted document falls through to ADD_FAILURE, which records the case and lets
            // the rest of the table run.
            parseXml(c.text, "list.xml");
            ADD_FAILURE() << c.what << ": read";
        } catch (const XmlError& e) {
            EXPECT_EQ(e.source(), "list.xml");
            EXPECT_NE(e.message().find(c.message), std::string::npos) << c.what << ": " << e.what();
        }
    }
    XmlLimits small;
    // The document is 3 + 10 + 4 = 17 bytes with its tags; its text alone, at 10, would not exceed
    // the limit.
    small.maxBytes = 10;
    EXPECT_THROW(parseXml("<a>0123456789</a>", "big.xml", small), XmlError);
    // The reset brings back the default byte limit; with 10 still in force, the next document, 19
    // bytes long, would be refused for its size.
    small = {};
    small.maxElements = 3;
    // The root counts as well: a and three b make 4 elements against a limit of 3.
    EXPECT_THROW(parseXml("<a><b/><b/><b/></a>", "many.xml", small), XmlError);
    try {
        parseXml("<a>\n<b>\n</a>", "lines.xml");
    } catch (const XmlError& e) {
        // The unclosed b is noticed at the closing tag of a, on the third line.
        EXPECT_EQ(e.line(), 3);
    }
}

}  // namespace
}  // namespace vk
