// The frame's sound pass and the unit voices on a small match world, heard through SDL's disk audio
// driver with the sound archive the build made.
#include "ui/GameSounds.h"

#include "core/LocalPlayer.h"
#include "core/Media.h"
#include "core/Profile.h"
#include "platform/Audio.h"
#include "platform/Music.h"
#include "scenario/world/Triggers.h"
#include "sim/match/Chat.h"
#include "sim/Flares.h"
#include "sim/match/Techs.h"
#include "sim/art/Animation.h"
#include "sim/movement/Navigation.h"
#include "sim/units/Mortality.h"
#include "sim/units/Selection.h"
#include "sim/units/Workers.h"
#include "tests/TempFolder.h"
#include "tests/platform/AudioFiles.h"
#include "tests/sim/match/MatchFixture.h"
#include "ui/Alerts.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace {

namespace C = ECS::Components;
using Kind = ECS::Events::Kind;
using Core::Media::SoundSet;

// Unit type that Unit() gives its entities. Tests that set rule sounds edit the same type through
// Rules(), so the rows they set belong to those entities.
constexpr int32_t kSoundSword = 0;
constexpr int32_t kGraphic = 7;  // a graphic of the test's own frame sounds

// Sound rows of the test, each naming one WAV of the archive: row k plays kClips[k].
constexpr int32_t kClips[] = {50301, 50320, 50321, 50302, 50303, 50304, 50305, 50308};

// Takes whole tiles and returns the fixed-point position that transforms and notices use.
C::Vector2D At(int64_t x, int64_t y) { return {Core::Fixed32::FromInt(x), Core::Fixed32::FromInt(y)}; }

// Match world with player 1 local and an open device writing to a file of the test's own.
class SoundPass : public MatchTest::World {
protected:
    // Builds the world first, since the chat and flare logs are added to its context at the end.
    // The sound tables, the taunt option and the pass's own records are globals that outlive the
    // world, so they are saved or reset here and put back in TearDown.
    void SetUp() override {
        MatchTest::World::SetUp();
        Start();
        saved_sounds = Core::Media::g_sounds;
        saved_frames = Core::Media::g_frame_sounds;
        saved_graphic = Core::Media::g_graphic_sound;
        saved_taunts = Core::Profile::Current().audio_taunts;
        // One clip per row, so the id that was started tells without doubt which row was asked
        // for.
        Core::Media::g_sounds.assign(std::size(kClips), SoundSet{});
        for (size_t k = 0; k < std::size(kClips); ++k)
            Core::Media::g_sounds[k] = SoundSet{true, 0, 100, {{kClips[k], 100, -1}}};
        // kGraphic + 1 entries make kGraphic itself a valid index. A test that needs a second
        // graphic has to enlarge this table and the next one together. The -1 below means that the
        // graphic has no sound of its own.
        Core::Media::g_frame_sounds.assign(kGraphic + 1, {});
        Core::Media::g_graphic_sound.assign(kGraphic + 1, -1);
        // The read positions and the list of started sounds are global too. Left over from an
        // earlier test, they could make this world's first notices count as already heard.
        Audio::Restart();
        Audio::Voices::g_last_voice() = -1;
        Audio::g_started().clear();
        // The same player that Frame() listens for by default.
        Core::g_local = 1;
        fm_test::ResetDevice();
        disk = fm_test::TestFile("disk.raw");
        // SDL picks its driver from the environment when audio is initialised, so both variables
        // must be set before Open. The final 1 overwrites a value already present in the shell
        // that runs the tests.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", disk.c_str(), 1);
        // A fatal failure in SetUp makes gtest skip the test body, so no case runs against a
        // device that did not open. TearDown still runs.
        ASSERT_TRUE(HAL::Audio::Open(std::string(FM_GAME_DIR) + "/assets/original/Data/sounds.drs"));
        // Tests append to these logs through Find without a null check, so both must exist by now.
        if (!ECS::Chat::Read(r)) ECS::Chat::Setup(r);
        if (!ECS::Flares::Read(r)) ECS::Flares::Setup(r);
    }
    void TearDown() override {
        // The device closes before the audio subsystem quits. Quitting the subsystem lets the next
        // SetUp initialise it again and read the driver variables afresh.
        HAL::Audio::Close();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        fm_test::ResetDevice();
        HAL::Audio::g_device.owned_archives.clear();
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
        Core::Media::g_sounds = saved_sounds;
        Core::Media::g_frame_sounds = saved_frames;
        Core::Media::g_graphic_sound = saved_graphic;
        Core::Profile::Current().audio_taunts = saved_taunts;
        // A folder that no test creates, so that taunt files found by one test are not still
        // listed in the next.
        Audio::Notices::SetTauntFolder(fm_test::TestFile("none"));
        Audio::Restart();
        Audio::Voices::g_last_voice() = -1;
        MatchTest::World::TearDown();
    }

    // Every voice idle, so the one-at-a-time rules of the next case start afresh.
    static void Silence() {
        // The audio thread reads the voices while it mixes, so they may only be replaced under the
        // lock. The narration channel is not one of these voices and has to be stopped separately.
        HAL::Audio::DeviceLock lock;
        for (HAL::Audio::Voice& v : HAL::Audio::g_device.voices) v = HAL::Audio::Voice{};
    }
    // Ids in the order the sounds were started. Volume and pan are left out; the test that needs
    // them reads g_started itself.
    static std::vector<int32_t> Started() {
        std::vector<int32_t> ids;
        for (const Audio::Started& s : Audio::g_started()) ids.push_back(s.id);
        return ids;
    }
    // One frame's pass for player p over a view centred on tile (0, 0), half a view 480 pixels each way.
    std::vector<int32_t> Frame(uint8_t p = 1) {
        // The view's corner and size in pixels: -480 + 960 / 2 = 0 puts its centre on tile (0, 0).
        // Each pass begins a new list of started sounds, so the result holds this frame's sounds
        // and none of the frame before.
        Audio::Update(r, Audio::Listener{-480, -480, 960, 960}, p);
        return Started();
    }
    ECS::Events::Log& Log() { return *r.Ctx().Find<ECS::Events::Log>(); }
    // A notice stamped at the given log tick.
    void Notice(uint64_t tick, ECS::Events::Event e) {
        // Emit stamps the event from the log's tick, which is why callers can leave .tick at 0.
        // Within a test the ticks must rise, because the pass skips what is not later than its
        // read position.
        Log().tick = tick;
        ECS::Events::Emit(r, e);
    }
    ECS::Entity Unit(uint8_t owner, C::Vector2D at) {
        const ECS::Entity e = Thing(kSoundSword, owner);
        r.Emplace<C::Transform>(e, C::Transform{at, at});
        return e;
    }
    // An animated entity showing kGraphic at frame `frame` of `frames`.
    ECS::Entity Animated(C::Vector2D at, int32_t frame, int32_t frames, uint8_t facing = 0) {
        // Owned by player 1. Slot 0 is the one shown, so a test switches the animation by writing
        // graphics[0], and it steps the animation by writing the sprite's frame. Nothing here
        // advances by itself.
        const ECS::Entity e = Unit(1, at);
        C::Animation& a = r.Emplace<C::Animation>(e);
        a.graphics[0] = kGraphic;
        a.shown = 0;
        C::Sprite& s = r.Emplace<C::Sprite>(e);
        s.frame = frame;
        s.frameCount = frames;
        s.facing = facing;
        return e;
    }
    // The sound fields reached through this are row numbers into Core::Media::g_sounds, not clip
    // ids.
    Core::Rules::UnitRules& Rules(uint8_t p, int32_t unit) { return P(p).units.Edit(static_cast<size_t>(unit)); }

    std::vector<SoundSet> saved_sounds;
    std::vector<std::vector<Core::Media::AngleSounds>> saved_frames;
    std::vector<int32_t> saved_graphic;
    uint8_t saved_taunts = 1;
    std::string disk;
};

TEST_F(SoundPass, EveryFixedSoundIsInTheArchive) {
    // EXPECT rather than ASSERT, so one run reports each missing id instead of stopping at the
    // first.
    for (int32_t id : Audio::Fixed::kAll) EXPECT_NE(HAL::Audio::Load(id), nullptr) << id;
}

// An AngleSounds entry has three {frame, row} slots, with -1 marking an unused one; {1, 0} plays
// row 0 when frame 1 is passed. A graphic with a single entry uses it for every facing.
TEST_F(SoundPass, VolumeAndPanFollowTheEntitysPlaceInTheView) {
    // A frame sound at frame 1, heard when the entity steps from frame 0 to 1.
    Core::Media::g_frame_sounds[kGraphic] = {Core::Media::AngleSounds{{{{1, 0}, {-1, -1}, {-1, -1}}}}};
    struct Case {
        int64_t tile_y;  // the tile (0, y): d = y / 10 half-views to the left and down
        bool heard;
        float volume, pan;
    };
    // The expected volumes beyond the edge lie on a straight line: 0.65 at 1.0 half-views, 0.325
    // at 1.2 and nothing at 1.4. The pan does not grow past the edge; it is -0.75 at both 1.0 and
    // 1.2.
    for (const Case c : {Case{0, true, 1.0f, 0.0f}, Case{10, true, 0.65f, -0.75f}, Case{12, true, 0.325f, -0.75f},
                         Case{14, false, 0, 0}}) {
        // The four cases share one clip, and a clip still playing from the last case would
        // suppress it in this one.
        Silence();
        const ECS::Entity e = Animated(At(0, c.tile_y), 0, 10);
        // This pass only records the entity at frame 0. Without it the entity would be new at
        // frame 1, and an entity first seen there does not count as having passed the frame.
        Frame();
        r.Get<C::Sprite>(e).frame = 1;
        Frame();
        // ASSERT, because the checks below read element 0 and must not do so on an empty list.
        ASSERT_EQ(Audio::g_started().size(), c.heard ? 1u : 0u) << c.tile_y;
        if (c.heard) {
            EXPECT_EQ(Audio::g_started()[0].id, kClips[0]);
            EXPECT_NEAR(Audio::g_started()[0].volume, c.volume, 1e-5) << c.tile_y;
            EXPECT_NEAR(Audio::g_started()[0].pan, c.pan, 1e-5) << c.tile_y;
        }
        r.Destroy(e);
    }
}

TEST_F(SoundPass, FrameSoundsOfTheFramesPassedAtTheNearestFacing) {
    // Facing 0 holds other sounds; heading 128 of two facings is the second. Its frames 0, 1 and 8 sound
    // in the order the animation passed them from 7 to 1 of 10: 8, (9,) 0, 1.
    Core::Media::g_frame_sounds[kGraphic] = {
        Core::Media::AngleSounds{{{{8, 6}, {0, 6}, {1, 6}}}},
        Core::Media::AngleSounds{{{{0, 0}, {1, 1}, {8, 2}}}},
    };
    // The heading is one byte for a full turn, so 128 is half a turn and, with two facings, falls
    // on entry 1. Entry 0 uses row 6 for the same frames, so a wrong choice of facing would show
    // up as kClips[6].
    const ECS::Entity e = Animated(At(0, 0), 7, 10, 128);
    Frame();
    r.Get<C::Sprite>(e).frame = 1;
    // Three sounds start in a single pass: the one-at-a-time rule holds back a sound that is
    // already playing, not different ones. The frame wraps at the sprite's count of 10, which is
    // how 8 comes before 0.
    EXPECT_EQ(Frame(), (std::vector<int32_t>{kClips[2], kClips[0], kClips[1]}));
    // With no voice busy, the empty result below can only come from the unchanged frame, not from
    // the one-at-a-time rule.
    Silence();
    EXPECT_TRUE(Frame().empty()) << "a frame that stays is not heard again";
}

TEST_F(SoundPass, ANewAnimationPlaysItsSoundAndItsFramesFromTheStart) {
    // Makes room for a second graphic, kGraphic + 1, in both tables; resize keeps the entry of
    // kGraphic.
    Core::Media::g_graphic_sound.assign(kGraphic + 2, -1);
    Core::Media::g_frame_sounds.resize(kGraphic + 2);
    Core::Media::g_graphic_sound[kGraphic + 1] = 3;
    Core::Media::g_frame_sounds[kGraphic + 1] = {Core::Media::AngleSounds{{{{0, 1}, {2, 2}, {3, 4}}}}};
    const ECS::Entity e = Animated(At(0, 0), 0, 10);
    Frame();
    // The pass has recorded frame 0 of the old graphic. If it only compared frames, it would play
    // just those after 0 and miss row 1 at frame 0. A changed graphic must count from frame 0
    // inclusive.
    r.Get<C::Animation>(e).graphics[0] = kGraphic + 1;
    r.Get<C::Sprite>(e).frame = 2;
    // The animation's own sound, then frames 0 to 2; frame 3 has not come yet.
    EXPECT_EQ(Frame(), (std::vector<int32_t>{kClips[3], kClips[1], kClips[2]}));
}

TEST_F(SoundPass, OnlyARecordOfTheSameEntityCountsAsHeard) {
    Core::Media::g_frame_sounds[kGraphic] = {Core::Media::AngleSounds{{{{1, 0}, {-1, -1}, {-1, -1}}}}};
    const ECS::Entity first = Animated(At(0, 0), 0, 10);
    Frame();
    r.Destroy(first);
    const ECS::Entity reused = Animated(At(0, 0), 1, 10);
    // The rest of the test means something only if the new entity took over the old index, so this
    // is checked first.
    ASSERT_EQ(ECS::IndexOf(reused), ECS::IndexOf(first));
    // The destroyed entity was recorded at frame 0 and this one stands at frame 1. Had the old
    // record been taken for this entity, the step from 0 to 1 would have played kClips[0].
    EXPECT_TRUE(Frame().empty()) << "a recycled index is a new entity, not heard before";
    // Going from 1 back to 0 of 10 passes frames 2 to 9 and then 0, none of which has a sound. The
    // next step to 1 is then heard, since the record now belongs to this entity.
    r.Get<C::Sprite>(reused).frame = 0;
    Frame();
    r.Get<C::Sprite>(reused).frame = 1;
    EXPECT_EQ(Frame(), (std::vector<int32_t>{kClips[0]}));
    // Records are bounded by the entity pool, so recycling an index must reuse its place instead
    // of adding another record.
    EXPECT_LE(Audio::WorldSounds::g_seen().size(), r.Pool().size());
}

TEST_F(SoundPass, OneInstanceOfAPositionalSoundAtATime) {
    Core::Media::g_frame_sounds[kGraphic] = {Core::Media::AngleSounds{{{{1, 0}, {-1, -1}, {-1, -1}}}}};
    std::vector<ECS::Entity> crowd;
    // The five stand on tiles 0 to 4, near the centre and well within earshot, so it is not
    // distance that mutes four of them.
    for (int i = 0; i < 5; ++i) crowd.push_back(Animated(At(i, 0), 0, 10));
    Frame();
    for (ECS::Entity e : crowd) r.Get<C::Sprite>(e).frame = 1;
    EXPECT_EQ(Frame(), (std::vector<int32_t>{kClips[0]}));
}

TEST_F(SoundPass, ADyingUnitScrolledIntoViewCriesOnce) {
    Core::Media::g_graphic_sound[kGraphic] = 2;
    // The entity is new to the pass and already at frame 4 of 10, as when the view reaches a death
    // that is under way. The cry is the graphic's own sound, row 2, and no frame sound is set.
    const ECS::Entity e = Animated(At(0, 0), 4, 10);
    r.Emplace<C::Dying>(e);
    EXPECT_EQ(Frame(), (std::vector<int32_t>{kClips[2]}));
    // Frees the voice, so that the silence of the second pass shows the cry is remembered and not
    // merely still playing.
    Silence();
    EXPECT_TRUE(Frame().empty());
}

TEST_F(SoundPass, TheVoicesOfTheSelectionOrdersAndPlacing) {
    Rules(1, kSoundSword).sounds.select = 0;
    Rules(1, kSoundSword).sounds.move = 1;
    Rules(1, kSoundSword).sounds.attack = 2;
    Rules(1, kSoundSword).sounds.construction = 3;
    const ECS::Entity own = Unit(1, At(0, 0));
    const ECS::Entity foreign = Unit(2, At(1, 0));
    r.Emplace<C::Selectable>(foreign, C::Selectable{.selected = 1, .priority = 1, .holdsGround = 0, .group = 0});
    Audio::Voices::Selected(r, 1);
    EXPECT_TRUE(Started().empty()) << "another player's unit has no line for us";
    // The foreign unit stays selected with the same priority, so the line has to be taken from the
    // own unit among both.
    r.Emplace<C::Selectable>(own, C::Selectable{.selected = 1, .priority = 1, .holdsGround = 0, .group = 0});
    Audio::Voices::Selected(r, 1);
    EXPECT_EQ(Started(), (std::vector<int32_t>{kClips[0]}));
    Audio::Voices::Acknowledge(r, own, Audio::Voices::Order::Move, ECS::kNull, 1);
    EXPECT_EQ(Started().size(), 1u) << "the selection line still plays";
    Audio::Voices::Placed(r, kSoundSword, 1);
    EXPECT_EQ(Started(), (std::vector<int32_t>{kClips[0], kClips[3]})) << "placing waits for no voice";

    struct Case {
        Audio::Voices::Order order;
        ECS::Entity unit;
        uint8_t player;
        int32_t expected;  // -1 silent
    };
    for (const Case c : {Case{Audio::Voices::Order::Move, own, 1, kClips[1]},
                         Case{Audio::Voices::Order::Attack, own, 1, kClips[2]},
                         // The match rules have no builder: the unit's move line.
                         Case{Audio::Voices::Order::Work, own, 1, kClips[1]},
                         Case{Audio::Voices::Order::Move, own, 2, -1},
                         Case{Audio::Voices::Order::Move, ECS::kNull, 1, -1}}) {
        // An acknowledgement is dropped while another voice plays, as shown above. Each case
        // therefore starts with idle voices, and a silent one is silent because of its player or
        // its null unit.
        Silence();
        // Voice calls append to the list and no frame pass runs in this loop, so it has to be
        // emptied by hand.
        Audio::g_started().clear();
        Audio::Voices::Acknowledge(r, c.unit, c.order, ECS::kNull, c.player);
        EXPECT_EQ(Started(), c.expected < 0 ? std::vector<int32_t>{} : std::vector<int32_t>{c.expected})
            << static_cast<int>(c.order) << " for player " << int(c.player);
    }
}

TEST_F(SoundPass, AttacksCloseInTimeAndPlaceRaiseOneAlarm) {
    const ECS::Entity victim = Unit(1, At(10, 10)), attacker = Unit(2, At(12, 10));
    // Plays one attack on the same victim in a pass of its own. The voices are idle each time, so
    // an empty result comes from the alarm rule and not from an alarm still sounding.
    const auto attack = [&](uint64_t tick, C::Vector2D at) {
        Silence();
        Notice(tick, ECS::Events::Event{.kind = Kind::Attacked, .tick = 0, .entity = victim, .other = attacker, .player = 1, .value = -1, .position = at});
        return Frame();
    };
    EXPECT_EQ(attack(100, At(10, 10)), (std::vector<int32_t>{Audio::Fixed::kAttackAlarm}));
    // 312 ticks stand for 5 s, so one second is 62.5 ticks. This attack raises nothing, but it
    // does move the battle's time on to tick 412.
    EXPECT_TRUE(attack(100 + 312, At(15, 10)).empty()) << "5 tiles and 5 s later: the same battle";
    // Tick 912 is 812 ticks, about 13 s, after the first attack but only 500, or 8 s, after the
    // one at 412. It stays silent only because the silent attack before it refreshed the battle.
    EXPECT_TRUE(attack(100 + 312 + 500, At(15, 10)).empty()) << "8 s after the refresh: still the same battle";
    ASSERT_EQ(Audio::Alarms::g_raised().size(), 1u);
    EXPECT_EQ(Audio::Alarms::g_raised()[0].entity, victim);
    // The notice carries no owner for the attacker; the alarm takes it from the attacking entity.
    EXPECT_EQ(Audio::Alarms::g_raised()[0].attacker_owner, 2);
    EXPECT_FALSE(Audio::Alarms::g_raised()[0].conversion);
    // 2000 - 912 = 1088 ticks, about 17 s, on the same tile: time alone makes this a new battle.
    EXPECT_EQ(attack(2000, At(15, 10)), (std::vector<int32_t>{Audio::Fixed::kAttackAlarm})) << "long over";
    // Only 100 ticks later but 25 tiles away: here distance alone makes it new.
    EXPECT_EQ(attack(2100, At(40, 10)), (std::vector<int32_t>{Audio::Fixed::kAttackAlarm})) << "far away";
    r.Emplace<C::Worker>(victim);
    // The victim's components choose the sound: the same unit raises the town alarm once it is a
    // worker. The place is far from the earlier battles, so none of them swallows it.
    EXPECT_EQ(attack(3000, At(10, 40)), (std::vector<int32_t>{Audio::Fixed::kTownAlarm}));
    // The alert pass takes them: three attacks, three alerts, none left.
    Rendering::Alerts::Reset();
    // Alarms pile up over the passes until this call takes them and empties the list.
    Rendering::Alerts::TakeAlarms(r);
    EXPECT_TRUE(Audio::Alarms::g_raised().empty());
    EXPECT_EQ(Rendering::Alerts::Ring().latest, 0) << "the same victim refreshes one alert";
}

TEST_F(SoundPass, NoAlarmForAnAllyAnotherPlayersVictimOrAUnitThatIsGone) {
    const ECS::Entity mine = Unit(1, At(10, 10)), theirs = Unit(3, At(30, 30)), own_attacker = Unit(1, At(11, 10));
    const ECS::Entity enemy = Unit(2, At(12, 10)), gone = Unit(1, At(50, 50));
    // The notice below keeps the old handle while a living unit of player 1 holds the same index.
    // A check of the index alone would find that unit and raise an alarm for it.
    r.Destroy(gone);
    const ECS::Entity recycled = Unit(1, At(50, 50));  // the same index, another unit
    ASSERT_EQ(ECS::IndexOf(recycled), ECS::IndexOf(gone));
    Notice(100, ECS::Events::Event{.kind = Kind::Attacked, .tick = 0, .entity = mine, .other = own_attacker, .player = 1, .value = -1, .position = At(10, 10)});
    Notice(101, ECS::Events::Event{.kind = Kind::Attacked, .tick = 0, .entity = theirs, .other = enemy, .player = 3, .value = -1, .position = At(30, 30)});
    Notice(102, ECS::Events::Event{.kind = Kind::Attacked, .tick = 0, .entity = gone, .other = enemy, .player = 1, .value = -1, .position = At(50, 50)});
    // One pass reads the three notices, and each must fail for its own reason: an attacker of the
    // same player, a victim of player 3, and a handle whose unit is gone.
    EXPECT_TRUE(Frame().empty());
    EXPECT_TRUE(Audio::Alarms::g_raised().empty());
}

TEST_F(SoundPass, AConversionNearABattleRaisesNothingAndDoesNotExtendIt) {
    const ECS::Entity victim = Unit(1, At(10, 10)), attacker = Unit(2, At(12, 10)), monk = Unit(2, At(13, 10));
    Notice(100, ECS::Events::Event{.kind = Kind::Attacked, .tick = 0, .entity = victim, .other = attacker, .player = 1, .value = -1, .position = At(10, 10)});
    EXPECT_EQ(Frame(), (std::vector<int32_t>{Audio::Fixed::kAttackAlarm}));
    Silence();
    // 400 ticks and one tile from the attack at tick 100, this still falls within that battle and
    // is silent. Had it moved the battle's time to 500, the attack at 800 would come only 300
    // ticks later and be silent too.
    Notice(500, ECS::Events::Event{.kind = Kind::ConversionBegun, .tick = 0, .entity = victim, .other = monk, .player = 1, .value = -1, .position = At(11, 10)});
    EXPECT_TRUE(Frame().empty());
    // 700 ticks after the battle's last refresh it is over, though only 200 after the conversion.
    Notice(800, ECS::Events::Event{.kind = Kind::Attacked, .tick = 0, .entity = victim, .other = attacker, .player = 1, .value = -1, .position = At(10, 10)});
    EXPECT_EQ(Frame(), (std::vector<int32_t>{Audio::Fixed::kAttackAlarm}));
    Silence();
    // 1200 ticks after the last attack and 40 tiles away, so no battle covers it and the
    // conversion gets its own alarm.
    Notice(2000, ECS::Events::Event{.kind = Kind::ConversionBegun, .tick = 0, .entity = victim, .other = monk, .player = 1, .value = -1, .position = At(50, 50)});
    EXPECT_EQ(Frame(), (std::vector<int32_t>{Audio::Fixed::kConversionAlarm}));
    // No alert pass runs in this test, so the list still holds the alarms of ticks 100, 800 and
    // 2000, in that order.
    ASSERT_EQ(Audio::Alarms::g_raised().size(), 3u);
    EXPECT_TRUE(Audio::Alarms::g_raised()[2].conversion);
    EXPECT_EQ(Audio::Alarms::g_raised()[2].attacker_owner, 2);
}

TEST_F(SoundPass, NoticeSoundsForTheLocalPlayer) {
    // The match rules' age steps are techs 101 to 103; tech 11 grants the spies' sight.
    ASSERT_EQ(ECS::Techs::AgeTech(r, 1, 1), 101);
    // The table below uses techs 11, 101 and 102 as plain numbers. If the fixture's rules change,
    // the test stops here and not at a puzzling case further down.
    ASSERT_TRUE(ECS::Techs::Spies(ECS::Data::Of(r), 11));
    const ECS::Entity school = Unit(1, At(5, 5)), theirs = Unit(2, At(40, 40));
    struct Case {
        const char* what;
        ECS::Events::Event event;
        int32_t expected;  // -1 silent
    };
    // The fields pick the sound. The sign of a deal's amount tells selling from buying, the value
    // of an owner change is the former owner, with 0 for nature, and the value of finished
    // research is the tech. Research needs an entity that exists, hence the two units above.
    const Case cases[] = {
        {"a tribute for us", {.kind = Kind::TributePaid, .tick = 0, .entity = ECS::kNull, .other = ECS::kNull, .player = 1}, Audio::Fixed::kTribute},
        {"a tribute for another", {.kind = Kind::TributePaid, .tick = 0, .entity = ECS::kNull, .other = ECS::kNull, .player = 2}, -1},
        {"goods sold", {.kind = Kind::MarketDeal, .tick = 0, .entity = ECS::kNull, .other = ECS::kNull, .player = 1, .value = -1, .position = {}, .amount = 100}, Audio::Fixed::kSold},
        {"goods bought", {.kind = Kind::MarketDeal, .tick = 0, .entity = ECS::kNull, .other = ECS::kNull, .player = 1, .value = -1, .position = {}, .amount = -100}, Audio::Fixed::kBought},
        {"a gate locked", {.kind = Kind::GateLocked, .tick = 0, .entity = ECS::kNull, .other = ECS::kNull, .player = 1}, Audio::Fixed::kGateLocked},
        {"a farm used up", {.kind = Kind::ResourceExhausted, .tick = 0, .entity = ECS::kNull, .other = ECS::kNull, .player = 1}, Audio::Fixed::kFarmExhausted},
        {"a sheep from nature", {.kind = Kind::OwnerChanged, .tick = 0, .entity = ECS::kNull, .other = ECS::kNull, .player = 1, .value = 0}, Audio::Fixed::kGained},
        {"a unit taken from a player", {.kind = Kind::OwnerChanged, .tick = 0, .entity = ECS::kNull, .other = ECS::kNull, .player = 1, .value = 2}, -1},
        {"treason by an enemy", {.kind = Kind::Treason, .tick = 0, .entity = ECS::kNull, .other = ECS::kNull, .player = 2}, Audio::Fixed::kEnemySpies},
        {"a research without its building", {.kind = Kind::ResearchFinished, .tick = 0, .entity = ECS::kNull, .other = ECS::kNull, .player = 1, .value = 5}, -1},
        {"our research", {.kind = Kind::ResearchFinished, .tick = 0, .entity = school, .other = ECS::kNull, .player = 1, .value = 5}, Audio::Fixed::kResearched},
        {"our new age", {.kind = Kind::ResearchFinished, .tick = 0, .entity = school, .other = ECS::kNull, .player = 1, .value = 101}, Audio::Fixed::kAgeReached},
        {"an enemy's new age", {.kind = Kind::ResearchFinished, .tick = 0, .entity = theirs, .other = ECS::kNull, .player = 2, .value = 102}, Audio::Fixed::kChat},
        {"an enemy's spies", {.kind = Kind::ResearchFinished, .tick = 0, .entity = theirs, .other = ECS::kNull, .player = 2, .value = 11}, Audio::Fixed::kEnemySpies},
        {"an enemy's other research", {.kind = Kind::ResearchFinished, .tick = 0, .entity = theirs, .other = ECS::kNull, .player = 2, .value = 5}, -1},
        {"a kind without a sound", {.kind = Kind::Packed, .tick = 0, .entity = ECS::kNull, .other = ECS::kNull, .player = 1}, -1},
    };
    uint64_t tick = 10;
    for (const Case& c : cases) {
        Silence();
        // The log keeps the notices of the earlier cases. Each new one gets a higher tick, so only
        // it lies past the read position, and an old notice sounding again would fail the case.
        Notice(++tick, c.event);
        EXPECT_EQ(Frame(), c.expected < 0 ? std::vector<int32_t>{} : std::vector<int32_t>{c.expected}) << c.what;
    }
    // Each notice once only.
    EXPECT_TRUE(Frame().empty());
}

TEST_F(SoundPass, ASoundNoArchiveHoldsPlaysNothing) {
    Core::Media::g_sounds.push_back(SoundSet{true, 0, 100, {{99999, 100, -1}}});
    // The row just appended is valid in the table, so the request gets as far as looking for the
    // clip and fails only there.
    const int32_t missing = static_cast<int32_t>(Core::Media::g_sounds.size()) - 1;
    Rules(1, kSoundSword).sounds.construction = static_cast<int16_t>(missing);
    Rules(1, kSoundSword).sounds.train = static_cast<int16_t>(missing);
    for (int i = 0; i < 2; ++i) Audio::Voices::Placed(r, kSoundSword, 1);
    Notice(5, ECS::Events::Event{.kind = Kind::Trained, .tick = 0, .entity = ECS::kNull, .other = ECS::kNull, .player = 1, .value = kSoundSword});
    EXPECT_TRUE(Frame().empty());
    // The read position is a tick, not a count: the one notice, stamped 5, moves it to 5. If it
    // stayed behind, the failing sound would be asked for again each frame.
    EXPECT_EQ(Audio::g_heard().events, 5u) << "the read position still moves on";
}

TEST_F(SoundPass, TheTrainSoundOfTheLocalPlayersRules) {
    Rules(1, kSoundSword).sounds.train = 4;
    // The same unit type trained by player 2 comes first, so the silence shows that the notice's
    // player is checked and not just the type in its value.
    Notice(5, ECS::Events::Event{.kind = Kind::Trained, .tick = 0, .entity = ECS::kNull, .other = ECS::kNull, .player = 2, .value = kSoundSword});
    EXPECT_TRUE(Frame().empty());
    Notice(6, ECS::Events::Event{.kind = Kind::Trained, .tick = 0, .entity = ECS::kNull, .other = ECS::kNull, .player = 1, .value = kSoundSword});
    EXPECT_EQ(Frame(), (std::vector<int32_t>{kClips[4]}));
}

TEST_F(SoundPass, ATauntPlaysItsFileForEveryRecipientWhenTauntsAreOn) {
    ASSERT_TRUE(fm_test::HaveFfmpeg()) << "ffmpeg makes the taunt files";
    const std::string folder = fm_test::TestFile("Taunt");
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(fm_test::MakeMp3(folder + "/12 Taunt.mp3", 44100, 1, 0.3));
    ASSERT_TRUE(fm_test::MakeMp3(folder + "/30 Last.mp3", 44100, 1, 0.3));
    // The folder is searched during this call, so the files must be made before it. The number at
    // the start of a file name is the taunt's number.
    Audio::Notices::SetTauntFolder(folder);
    ASSERT_FALSE(Audio::Notices::g_taunts[12].empty());

    struct Case {
        bool taunts;
        uint8_t listener;
        int32_t taunt;
        std::vector<int32_t> expected;
    };
    // Recipients 0b110 are players 1 and 2, one bit per player number, and player 2 is the sender.
    // An expected -1 is the id listed for a sound played from a file, which has no clip id in the
    // archive.
    const Case cases[] = {
        {false, 1, 12, {Audio::Fixed::kChat}},  // a plain line to the recipient
        {false, 2, 12, {}},                      // nor does the sender hear his own line
        {true, 1, 12, {-1}},
        {true, 2, 12, {-1}},                     // the sender hears his taunt
        {true, 3, 12, {}},                       // not a recipient
        {true, 1, 7, {}},                        // no file for it
        {true, 1, 31, {}},                       // no taunt has that number: nothing, no path made
    };
    uint64_t tick = 10;
    for (const Case& c : cases) {
        Silence();
        // The option is read when the line is heard, so it can change between two cases without
        // setting the folder again.
        Core::Profile::Current().audio_taunts = c.taunts;
        Log().tick = ++tick;
        ECS::Chat::Line line;
        line.tick = tick;
        line.sender = 2;
        line.recipients = 0b110;
        line.text = std::to_string(c.taunt);
        line.taunt = c.taunt;
        r.Ctx().Find<ECS::Chat::Log>()->lines.push_back(line);
        EXPECT_EQ(Frame(c.listener), c.expected) << "taunts " << c.taunts << ", player " << int(c.listener)
                                                  << ", taunt " << c.taunt;
    }
}

// The rule alone, without a device: the options check asks it.
TEST(TauntHeard, FollowsTheLineAndTheOption) {
    // No fixture restores the option here, so the test saves it and puts it back itself.
    const uint8_t saved = Core::Profile::Current().audio_taunts;
    struct Case {
        int32_t taunt;
        uint8_t allowed;
        bool heard;
    };
    // Taunt numbers start above zero: 0 and -3 mean a line without a taunt even when taunts are
    // allowed.
    const Case cases[] = {{12, 1, true}, {12, 0, false}, {0, 1, false}, {-3, 1, false}};
    for (const Case& c : cases) {
        Core::Profile::Current().audio_taunts = c.allowed;
        ECS::Chat::Line line;
        line.sender = 2;
        line.recipients = 0b110;
        line.taunt = c.taunt;
        // EXPECT lets the loop run on after a failure, so the line that restores the option is
        // reached.
        EXPECT_EQ(Audio::TauntHeard(line), c.heard) << "taunt " << c.taunt << ", allowed " << int(c.allowed);
    }
    Core::Profile::Current().audio_taunts = saved;
}

TEST_F(SoundPass, TriggerLinesPlayTheirSoundsForTheirPlayer) {
    ASSERT_TRUE(fm_test::HaveFfmpeg()) << "ffmpeg makes the scenario sound";
    const std::string root = fm_test::TestFile("game");
    std::filesystem::create_directories(root + "/Taunt");
    std::filesystem::create_directories(root + "/Sound/scenario");
    // The cases ask for this file as HELLO, Hello and hello, without an extension: the lookup
    // ignores case and adds the ending.
    ASSERT_TRUE(fm_test::MakeMp3(root + "/Sound/scenario/hello.mp3", 44100, 1, 0.5));
    // Only the taunt folder is handed over. The scenario sounds are found from it, in
    // Sound/scenario beside it, so both must share one root.
    Audio::Notices::SetTauntFolder(root + "/Taunt");
    r.Ctx().Emplace<ECS::Triggers::Display>();
    struct Case {
        const char* what;
        ECS::Triggers::Show kind;
        uint8_t player;
        std::string file;
        int32_t row;
        bool narration;           // the scenario sound starts on the narration channel
        std::vector<int32_t> ids;  // effect sounds started
    };
    // Player 0 addresses everyone. A file name wins over a row: the HELLO case also carries row 2,
    // yet no effect sound may start. A view change plays nothing even with a file named.
    const Case cases[] = {
        {"a sound row", ECS::Triggers::Show::Sound, 1, "", 2, false, {kClips[2]}},
        {"a sound row for everyone", ECS::Triggers::Show::Sound, 0, "", 3, false, {kClips[3]}},
        {"a sound row for another", ECS::Triggers::Show::Sound, 2, "", 2, false, {}},
        {"a named sound", ECS::Triggers::Show::Sound, 1, "HELLO", 2, true, {}},
        {"an instruction's sound", ECS::Triggers::Show::Instructions, 1, "Hello", -1, true, {}},
        {"a chat line's sound for another", ECS::Triggers::Show::Chat, 2, "hello", -1, false, {}},
        {"a view change", ECS::Triggers::Show::View, 1, "hello", -1, false, {}},
    };
    int64_t stamp = 0;
    for (const Case& c : cases) {
        Silence();
        // Silence() leaves this channel alone, and the half-second file of an earlier case could
        // still be playing here and be taken for this one's.
        HAL::Audio::StopChannel(HAL::Audio::g_device.narration);
        ECS::Triggers::Shown line;
        line.stamp = ++stamp;
        line.kind = static_cast<uint8_t>(c.kind);
        line.player = c.player;
        line.sound_file = c.file;
        line.sound_id = c.row;
        r.Ctx().Find<ECS::Triggers::Display>()->lines.push_back(line);
        EXPECT_EQ(Frame(), c.ids) << c.what;
        // The audio thread changes the channel as it plays, so its state is read under the lock,
        // which is released at the end of each round.
        HAL::Audio::DeviceLock lock;
        EXPECT_EQ(HAL::Audio::g_device.narration.audible, c.narration) << c.what;
    }
}

TEST_F(SoundPass, NothingOlderThanALoadSoundsAndANewWorldIsReadFromItsStart) {
    Rules(1, kSoundSword).sounds.train = 4;
    // Puts one entry at tick 5 into each of the four logs the pass reads. The flare's players,
    // like the line's recipients, are a bit mask: 0b10 is player 1.
    const auto fill = [&] {
        Notice(5, ECS::Events::Event{.kind = Kind::TributePaid, .tick = 0, .entity = ECS::kNull, .other = ECS::kNull, .player = 1});
        ECS::Chat::Line line;
        line.tick = 5;
        line.sender = 2;
        line.recipients = 0b110;
        line.text = "hello";
        r.Ctx().Find<ECS::Chat::Log>()->lines.push_back(line);
        ECS::Flares::Flare flare;
        flare.start = 5;
        flare.players = 0b10;
        flare.lifetime = 7000;
        r.Ctx().Find<ECS::Flares::Log>()->flares.push_back(flare);
        ECS::Triggers::Shown shown;
        shown.stamp = 5;
        shown.kind = static_cast<uint8_t>(ECS::Triggers::Show::Sound);
        shown.sound_id = 4;
        if (!r.Ctx().Find<ECS::Triggers::Display>()) r.Ctx().Emplace<ECS::Triggers::Display>();
        r.Ctx().Find<ECS::Triggers::Display>()->lines.push_back(shown);
    };
    // One pass reads the logs in a fixed order, which the expected list shows: notices, chat,
    // flares, then trigger lines.
    fill();
    // Played as it happens.
    EXPECT_EQ(Frame(), (std::vector<int32_t>{Audio::Fixed::kTribute, Audio::Fixed::kChat, Audio::Fixed::kFlare, kClips[4]}));

    // The same past restored from a saved game.
    Silence();
    // After Restart alone the four old entries would count as unheard and sound again. SkipToEnd
    // must follow it to move the read positions past them.
    Audio::Restart();
    Audio::SkipToEnd(r);
    EXPECT_TRUE(Frame().empty());
    // Tick 6 lies past the skipped entries, so the pass is still listening and has only left out
    // the past.
    Notice(6, ECS::Events::Event{.kind = Kind::GateLocked, .tick = 0, .entity = ECS::kNull, .other = ECS::kNull, .player = 1});
    EXPECT_EQ(Frame(), (std::vector<int32_t>{Audio::Fixed::kGateLocked}));

    // A new world whose log is younger than what was heard: read from its start.
    Silence();
    // Positions far ahead of any tick in the new log. Kept as they are, they would mute the notice
    // at tick 3, and all others up to 1000.
    Audio::g_heard().events = Audio::g_heard().notices = 1000;
    Log().events.clear();
    // The old trigger line is left in place and its read position is not touched, so it must stay
    // silent in the pass below.
    r.Ctx().Find<ECS::Chat::Log>()->lines.clear();
    r.Ctx().Find<ECS::Flares::Log>()->flares.clear();
    Notice(3, ECS::Events::Event{.kind = Kind::TributePaid, .tick = 0, .entity = ECS::kNull, .other = ECS::kNull, .player = 1});
    EXPECT_EQ(Frame(), (std::vector<int32_t>{Audio::Fixed::kTribute}));
}

TEST_F(SoundPass, AClosedDevicePlaysNothingAndLeavesNoBacklog) {
    HAL::Audio::Close();
    Notice(5, ECS::Events::Event{.kind = Kind::TributePaid, .tick = 0, .entity = ECS::kNull, .other = ECS::kNull, .player = 1});
    Rules(1, kSoundSword).sounds.select = 0;
    const ECS::Entity own = Unit(1, At(0, 0));
    r.Emplace<C::Selectable>(own, C::Selectable{.selected = 1, .priority = 1, .holdsGround = 0, .group = 0});
    Audio::Voices::Selected(r, 1);
    EXPECT_TRUE(Frame().empty());
    // Both read positions reach the notice's tick although nothing could play. If they waited for
    // the device, the tribute would sound when it opens again.
    EXPECT_EQ(Audio::g_heard().events, 5u);
    EXPECT_EQ(Audio::g_heard().notices, 5u);
    // The driver variables from SetUp are still set, so this opens the disk driver again.
    ASSERT_TRUE(HAL::Audio::Open(std::string(FM_GAME_DIR) + "/assets/original/Data/sounds.drs"));
    EXPECT_TRUE(Frame().empty()) << "nothing of the silent time sounds later";
    Notice(6, ECS::Events::Event{.kind = Kind::TributePaid, .tick = 0, .entity = ECS::kNull, .other = ECS::kNull, .player = 1});
    EXPECT_EQ(Frame(), (std::vector<int32_t>{Audio::Fixed::kTribute}));
}

TEST_F(SoundPass, SelectingAnOwnUnitIsHeardOnTheDevice) {
    Rules(1, kSoundSword).sounds.select = 0;
    const ECS::Entity own = Unit(1, At(0, 0));
    r.Emplace<C::Selectable>(own, C::Selectable{.selected = 1, .priority = 1, .holdsGround = 0, .group = 0});
    // Reads the whole file anew on each call, as 16-bit samples with the low byte first, and
    // returns true at the first one that is not zero. The loop bound ignores an odd last byte,
    // since the device may be in the middle of a write. A missing or empty file counts as silent.
    const auto loud = [&] {
        std::ifstream in(disk, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        for (size_t i = 0; i + 1 < bytes.size(); i += 2)
            if (int16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8) != 0) return true;
        return false;
    };
    // Gives the audio thread time to write some output first, so that the check has samples to
    // look at.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(loud()) << "silence before the selection";
    Audio::Voices::Selected(r, 1);
    ASSERT_EQ(Started(), (std::vector<int32_t>{kClips[0]}));
    bool heard = false;
    // Mixing runs on its own thread, so the samples arrive some time after the call. The loop
    // waits at most 300 x 10 ms = 3 s of sleep and ends as soon as a sound is found.
    for (int i = 0; i < 300 && !heard; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        heard = loud();
    }
    EXPECT_TRUE(heard);
}

} // namespace
