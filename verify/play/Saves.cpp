// "save": a two-computer game saved, loaded into a twin and both run on side by side, then three spoiled
// copies refused. "savecheats": two cheats on for two players come back each for its own player.
#include "verify/play/Index.h"
#include "verify/kit/Shared.h"

#include "core/GameSetup.h"
#include "save/Save.h"
#include "sim/ArtComponents.h"
#include "sim/BuildingComponents.h"
#include "sim/CheatToggles.h"
#include "sim/CombatComponents.h"
#include "sim/Components.h"
#include "sim/UnitComponents.h"
#include "sim/match/Cheats.h"
#include "sim/world/Digest.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace Verify {

namespace {

// The storages a save carries, by the registry's own type index, each with the name it goes by.
struct Carried {
    // The index under which EachStorage hands out a storage; the storages are matched by it, not
    // by name.
    uint32_t type;
    std::string_view name;
};
template <class... T>
std::vector<Carried> CarriedOf() {
    // The pack expands to one entry for each type named, in the order given.
    return {Carried{ECS::TypeIndexOf<T>(), ECS::TypeNameOf<T>()}...};
}
// A list of the check's own, not the save's: a type the save stops carrying must fail here.
const std::vector<Carried>& SavedStorages() {
    using namespace ECS::Components;
    // Built once, on the first call. A new component that some entity holds when the save is made
    // must be named here, or the save check stops and prints its name.
    static const std::vector<Carried> list = CarriedOf<
        Animation, Assaulting, Boarding, Building, Capturable, Combat, Corpse, Doppelganger, Duty, Dying, Felled,
        Flier, Garrison, Garrisoned, Gate, Grazer, Health, Identity, InFormation, Landing, MinimapMarker, Monk, Owner,
        PartOf, Path, ProductionQueue, Projectile, RallyPoint, RelicBearer, RelicErrand, RelicShrine, Remembered,
        RulesOf, Resource, Selectable, Sight, Sprite, SpritePieces, Trader, Transform, Transforming, Waypoints,
        Worker>();
    return list;
}
bool IsCarried(uint32_t type) {
    const auto& list = SavedStorages();
    return std::any_of(list.begin(), list.end(), [&](const Carried& c) { return c.type == type; });
}

// Each try reads into a fresh world, so nothing from an earlier load can help or hinder it. The
// game data is set up first, as for the good save, so that a refusal comes from the bytes.
bool Refused(const std::vector<uint8_t>& bytes) {
    ECS::Simulation world;
    UseGameData(world);
    return !Save::Read(world, bytes);
}

// The first carried storage whose entities differ between the two worlds, in the registry's order;
// empty when every one holds the same entities in the same order.
std::string_view StorageApart(const ECS::Registry& a, const ECS::Registry& b) {
    std::string_view apart;
    a.EachStorage([&](uint32_t type, std::string_view name, std::span<const ECS::Entity> mine) {
        // The walk over the storages has no early end, so once a difference is found the rest are
        // passed over and the first name stands.
        if (!apart.empty() || !IsCarried(type)) return;
        bool same = false, seen = false;
        b.EachStorage([&](uint32_t other, std::string_view, std::span<const ECS::Entity> theirs) {
            if (other != type) return;
            seen = true;
            // Given both ends, std::equal compares the lengths too, so a storage with one entity
            // more or fewer is not the same. Order counts because views walk entities in storage
            // order, and a different order could make the two worlds act differently.
            same = std::equal(mine.begin(), mine.end(), theirs.begin(), theirs.end());
        });
        // A storage the second world never made passes only if it is empty in the first.
        if (!(same || (!seen && mine.empty()))) apart = name;
    });
    return apart;
}

} // namespace

bool CheckSave() {
    Core::GameSetup setup = Core::DefaultSetup();
    setup.players[1].computer = 1;
    setup.players[2].computer = 1;
    std::string verdict = "ok";
    std::vector<uint8_t> bytes;
    ECS::Simulation a;
    if (!StartGame(a, setup)) {
        std::printf("save=the game could not be started\n");
        return false;
    }
    // Taken before the first step, so that what player 2 makes during the run can be told from
    // what it started with.
    const std::vector<uint32_t> before = Holdings(a.registry, 2);
    for (int i = 0; i < 5580; ++i) a.Update(ECS::kStepMs);

    // Looked for before the save is written: a storage with entities that is not on the list would
    // be lost without a word. Empty storages are let through, since they hold nothing to lose.
    std::string_view missing;
    a.registry.EachStorage([&](uint32_t type, std::string_view name, std::span<const ECS::Entity> entities) {
        if (missing.empty() && !entities.empty() && !IsCarried(type)) missing = name;
    });
    if (!missing.empty()) {
        // A string_view need not end in a zero byte, so the length is passed along, as the int
        // that the format asks for.
        std::printf("save=a component the save does not carry: %.*s\n", static_cast<int>(missing.size()),
                    missing.data());
        return false;
    }
    // A seat that stood idle saves a game that proves little.
    if (!MadeSince(a.registry, 2, before)) verdict = "the computer player did nothing";

    // From here on the first failure stands: each later part runs only while the verdict is still
    // ok.
    if (verdict == "ok" && !Save::Write(a, bytes)) verdict = "the world could not be written";
    ECS::Simulation b;
    // The twin gets the game data but no started game, so its players, entities and map must come
    // out of the bytes.
    UseGameData(b);
    if (verdict == "ok") {
        std::string reason;
        if (!Save::Read(b, bytes, &reason)) {
            std::printf("save=a good save was refused: %s\n", reason.c_str());
            return false;
        }
    }
    if (verdict == "ok" && b.tick != a.tick) verdict = "the clock came back wrong";
    if (verdict == "ok" && ECS::Digest::Of(b.registry) != ECS::Digest::Of(a.registry))
        verdict = "the loaded world is not the saved one";
    if (verdict == "ok") {
        const std::string_view apart = StorageApart(a.registry, b.registry);
        if (!apart.empty()) verdict = "the loaded world holds other entities in " + std::string(apart);
    }
    // Both worlds take the same step before they are compared. The digests are compared after the
    // first step and then after each 50 more, at i = 0, 50 and so on to 3700, which makes 75
    // comparisons and catches state that loads alike but runs on differently.
    for (int i = 0; i < 3720 && verdict == "ok"; ++i) {
        a.Update(ECS::kStepMs);
        b.Update(ECS::kStepMs);
        if (i % 50 == 0 && ECS::Digest::Of(a.registry) != ECS::Digest::Of(b.registry))
            verdict = "the loaded game drifted from the one that never stopped";
    }
    if (verdict == "ok") {
        // The digest is taken of the registry alone and the map lies outside it, so the tiles are
        // compared one by one after the run.
        const auto& ta = a.grid.tiles;
        const auto& tb = b.grid.tiles;
        for (size_t i = 0; i < ta.size() && verdict == "ok"; ++i) {
            // The size is tested first, so a shorter loaded map fails here and is not read past
            // its end.
            const bool same = i < tb.size() && ta[i].terrain == tb[i].terrain &&
                              ta[i].landPassable == tb[i].landPassable && ta[i].obstructed == tb[i].obstructed &&
                              ta[i].layers == tb[i].layers;
            if (!same) verdict = "the loaded map drifted from the one that never stopped";
        }
    }
    if (verdict == "ok") {
        std::vector<uint8_t> damaged = bytes;
        // The exclusive or with a value other than zero surely changes the byte, while the length
        // and the start of the save stay right. Only a test of the contents can notice it.
        if (damaged.size() >= 3) damaged[damaged.size() - 3] ^= 0x5A;
        if (!Refused(damaged)) verdict = "a damaged save was taken as good";
    }
    if (verdict == "ok") {
        // The division rounds down: of 1000 bytes the first 333 are kept, so the start is good and
        // the rest is gone.
        const std::vector<uint8_t> third(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 3));
        if (!Refused(third)) verdict = "a save cut short was taken as good";
    }
    if (verdict == "ok") {
        std::vector<uint8_t> other = bytes;
        // Only the first byte changes, so the refusal must come without the length giving it away.
        if (!other.empty()) other[0] = 'X';
        if (!Refused(other)) verdict = "something not a save was taken as one";
    }
    std::printf("save=%s\n", verdict.c_str());
    return verdict == "ok";
}

bool CheckSaveCheats() {
    Core::GameSetup setup = Core::DefaultSetup();
    setup.cheats = 1;
    std::string verdict = "ok";
    ECS::Simulation a;
    if (!StartGame(a, setup)) {
        std::printf("savecheats=the game could not be started\n");
        return false;
    }
    a.Update(ECS::kStepMs);
    // Different cheats for different players, so that a mix-up shows: number 7 for player 1 is
    // asked for below as Aegis, number 8 for player 2 as CommandsNature.
    if (!ECS::Cheats::Apply(a.registry, a.grid, 1, 7) || !ECS::Cheats::Apply(a.registry, a.grid, 2, 8))
        verdict = "the cheats were refused";
    std::vector<uint8_t> bytes;
    if (verdict == "ok" && !Save::Write(a, bytes)) verdict = "the world could not be written";
    ECS::Simulation b;
    UseGameData(b);
    if (verdict == "ok" && !Save::Read(b, bytes)) verdict = "the save was refused";
    if (verdict == "ok") {
        // First each cheat must be on for its own player, then off for the other. Without the
        // second half, a load that turned both on for both players would pass.
        if (!ECS::Cheats::Aegis(b.registry, 1) || !ECS::Cheats::CommandsNature(b.registry, 2))
            verdict = "a cheat left on was off after loading";
        else if (ECS::Cheats::Aegis(b.registry, 2) || ECS::Cheats::CommandsNature(b.registry, 1))
            verdict = "a cheat came back on for the wrong player";
    }
    std::printf("savecheats=%s\n", verdict.c_str());
    return verdict == "ok";
}

} // namespace Verify
