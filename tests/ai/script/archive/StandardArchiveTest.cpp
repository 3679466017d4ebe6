// The standard script read out of a game-data archive: the sample writer's archive, indexed by the
// game's own archive reader, answers the compile's text ids.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/script/Standard.h"
#include "core/GameSetup.h"
#include "core/Random.h"
#include "platform/Drs.h"
#include "tools/samples/DrsWriter.h"

namespace {

Samples::Bytes BytesOf(const std::string& text) { return Samples::Bytes(text.begin(), text.end()); }

TEST(StandardArchive, RandomgameAndWhatItLoadsComeFromTheArchive) {
  std::string reason;
  Samples::DrsTableIn texts{Samples::DrsKind("bina"), {}};
  texts.entries.push_back({60026, BytesOf("(load \"quillane constants\")\n(load \"quillane tower\")\n"
                                          "(defrule (goal 1 pop-cap) => (do-nothing))\n")});
  texts.entries.push_back({60027, BytesOf("(defconst pop-cap 200)\n")});
  HAL::DrsArchive archive;
  archive.bytes = Samples::DrsBytes({texts}, reason);
  ASSERT_EQ(reason, "");
  ASSERT_TRUE(HAL::DrsIndex(archive));
  const AI::IdReader ids = [&archive](std::uint32_t id, std::string& text) { return HAL::DrsReadText(archive, id, text); };

  Core::GameSetup setup = Core::DefaultSetup();
  setup.population_limit = 250;
  Core::Random random(3);
  const AI::Script::Program p = AI::Load(setup, 1, random, ids);
  EXPECT_EQ(AI::Script::Check(p), "");
  EXPECT_EQ(p.files, (std::vector<std::string>{"randomgame", "quillane constants"}));
  ASSERT_EQ(p.rules.size(), 1u);
  EXPECT_EQ(p.conditions[0].args[1], 250);  // pop-cap 200 at a cap of 250
  EXPECT_EQ(p.errors, (std::vector<std::string>{"randomgame:2: ERR5001: File open failed: quillane tower"}));
}

} // namespace
