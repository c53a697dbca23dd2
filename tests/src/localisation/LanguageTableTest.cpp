// Reading one language's table: entries, markup, the root's name, duplicates, bad XML.
#include "src/localisation/LanguageTable.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"

namespace vireo {
namespace {

TEST(LanguageTableTest, EachChildOfTheNamedRootIsOneEntry) {
    const auto table = ReadLanguageTable(R"(<Italian>
  <button_store_start>Avvia</button_store_start>
  <message_printtracker>Stampa il <b>target</b>, poi <i>inquadralo</i>.</message_printtracker>
  <Città>città</Città>
  <città>minuscola</città>
  <empty/>
</Italian>)",
                                         "Italian");
    ASSERT_TRUE(table);
    // Text inside nested tags is joined in reading order, so the printed sentence keeps "target"
    // and "inquadralo" and loses only the tags. The line breaks between the elements make no
    // entries, and an element without content still makes one.
    const LanguageTable expected{
        {"button_store_start", "Avvia"},
        {"message_printtracker", "Stampa il target, poi inquadralo."},
        {"Città", "città"},
        {"città", "minuscola"},  // keys are case-sensitive
        {"empty", ""},
    };
    EXPECT_EQ(*table, expected);
}

TEST(LanguageTableTest, RootNamedOtherwiseGivesNoEntries) {
    engine::LogCapture log;
    const auto table = ReadLanguageTable("<English><a>x</a></English>", "Italian");
    // Another root name counts as success with an empty table and only a warning, so a caller
    // cannot detect it from the error.
    ASSERT_TRUE(table) << table.error();
    EXPECT_TRUE(table->empty());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Italian"));
}

TEST(LanguageTableTest, DuplicateKeyOrBadXmlGiveNoTable) {
    // Each root is named "T" as requested, so a row fails for its own reason. The duplicate is
    // found although another entry stands between the two.
    const struct {
        const char* xml;
        const char* error;
    } cases[] = {
        {"<T><a>1</a><b>2</b><a>3</a></T>", "duplicate key a"},
        {"<T><a>1</a><b>2</T>", "malformed XML"},
        {"<T><a>1</a></T><T/>", "more than one root"},
        {"", "malformed XML"},
    };
    for (const auto& c : cases) {
        const auto table = ReadLanguageTable(c.xml, "T");
        EXPECT_FALSE(table) << c.xml;
        // The expected text need only occur within the message, which may hold further details.
        EXPECT_NE(table.error().find(c.error), std::string::npos) << c.xml << ": " << table.error();
    }
}

}  // namespace
}  // namespace vireo
