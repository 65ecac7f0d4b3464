// The composer of a station's fields: every row of the schema a value, or
// none where its row says it may have none; a group's rows none until a
// run switches it on.
#include <gtest/gtest.h>

#include <cstring>

#include "station_fields.h"

namespace {

TEST(StationFields, TheComposerGivesEveryRowAValueOrLeavesItWhereItMayBeMissing) {
  Station vor;
  vor.kind = StationKind::VOR;
  std::strcpy(vor.ident, "ABC");
  vor.ident_length = 3;
  std::strcpy(vor.frequency_text, "108.20");
  vor.frequency_text_length = 6;
  vor.channel = 0;
  Station ndb;
  ndb.kind = StationKind::NDB;
  std::strcpy(ndb.frequency_text, "35A.5");
  ndb.frequency_text_length = 5;
  ndb.ndb_frequency[0] = 0x5A;
  ndb.ndb_frequency[1] = 0x03;
  ndb.ndb_frequency[2] = 5;
  for (const Station* station : {&vor, &ndb}) {
    StationFields fields;
    std::memset(&fields, 0xA5, sizeof fields);  // what was there before counts for nothing
    list_station_fields(*station, fields);
    for (const FieldRow& row : STATION_FIELDS) {
      SCOPED_TRACE(row.name);
      const StationField& field = fields[row.field];
      if (row.group != FieldGroup::EVERY_RUN) {
        // A group's values come only with the run that switches it on.
        EXPECT_EQ(field.value, nullptr);
      } else if (!row.nullable) {
        ASSERT_NE(field.value, nullptr);
      }
      if (field.value != nullptr) {
        EXPECT_LE(field.length, row.most);
      }
    }
  }
}

}  // namespace
