// Sorted insertion and removal on one track, and the neighbour links.

#include <gtest/gtest.h>

#include <random>

#include "platform/core/world.h"
#include "track/track_item.h"
#include "track/track_type.h"

namespace vk {
namespace {

// Items are created in the world first and join the track only through AddTrackItem, so tests can
// also hold items that are not listed.
class TrackListTest : public ::testing::Test {
protected:
    // The distance must be set before the item is added, because insertion sorts by it. The kind
    // plays no part in the order.
    TrackItem& item(const std::string& name, float at, TrackItemType kind = TrackItemType::speedlimit) {
        auto& t = world.create(name).addComponent<TrackItem>();
        t.trackItemType = kind;
        t.track_position = at;
        return t;
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (auto& r : track.track_items) out.push_back(r->name());
        return out;
    }
    // Invariants 1 and 2: sorted, and every item linked to its list neighbours.
    void expectLinked() const {
        const auto& list = track.track_items;
        for (size_t i = 0; i < list.size(); ++i) {
            const TrackItem& t = *list[i];
            if (i > 0) {
                // Equal distances are allowed, so this is "not greater" rather than "less".
                EXPECT_LE(list[i - 1]->track_position, t.track_position) << "unsorted at " << i;
            }
            // The first item must have no previous and the last no next; a link left over from an
            // earlier neighbour fails here too.
            EXPECT_EQ(t.adjacent_track_items[0].get(), i > 0 ? list[i - 1].get() : nullptr) << t.name();
            EXPECT_EQ(t.adjacent_track_items[1].get(), i + 1 < list.size() ? list[i + 1].get() : nullptr) << t.name();
        }
    }

    World world;
    // Created in the world, so world must stay declared before it.
    TrackType& track = world.create("Track").addComponent<TrackType>();
};

TEST_F(TrackListTest, EqualDistancesGoAfterEveryItemOfThatDistance) {
    track.AddTrackItem(item("a", 10));
    track.AddTrackItem(item("b", 20));
    track.AddTrackItem(item("c", 10));
    track.AddTrackItem(item("d", 10));
    track.AddTrackItem(item("e", 5));
    // c goes behind a and before b, d behind c, and e in front of all; equal distances thus keep
    // their order of insertion.
    EXPECT_EQ(names(), (std::vector<std::string>{"e", "a", "c", "d", "b"}));
    expectLinked();
}

TEST_F(TrackListTest, InsertionLinksAtTheEnds) {
    TrackItem& only = item("only", 50);
    track.AddTrackItem(only);
    EXPECT_EQ(only.adjacent_track_items[0], nullptr);
    EXPECT_EQ(only.adjacent_track_items[1], nullptr);

    TrackItem& after = item("after", 60);
    track.AddTrackItem(after);
    // Insertion must write both sides: the new item's link back and the old last item's link
    // forward.
    EXPECT_EQ(only.adjacent_track_items[1].get(), &after);
    EXPECT_EQ(after.adjacent_track_items[0].get(), &only);

    TrackItem& before = item("before", 1);
    track.AddTrackItem(before);
    EXPECT_EQ(before.adjacent_track_items[0], nullptr);
    EXPECT_EQ(only.adjacent_track_items[0].get(), &before);
    expectLinked();
}

TEST_F(TrackListTest, RemovalRelinksTheFormerNeighbours) {
    TrackItem& a = item("a", 1);
    TrackItem& b = item("b", 2);
    TrackItem& c = item("c", 3);
    TrackItem& d = item("d", 4);
    for (TrackItem* t : {&a, &b, &c, &d}) track.AddTrackItem(*t);

    track.removeItem(a);  // first: the new first has no previous
    EXPECT_EQ(b.adjacent_track_items[0], nullptr);
    track.removeItem(d);  // last: the new last has no next
    EXPECT_EQ(c.adjacent_track_items[1], nullptr);
    EXPECT_EQ(names(), (std::vector<std::string>{"b", "c"}));
    expectLinked();

    // Stands at the same distance as b, so a removal that searched by distance instead of identity
    // would take b out.
    TrackItem& stranger = item("stranger", 2);
    track.removeItem(stranger);  // not listed: nothing changes
    EXPECT_EQ(names(), (std::vector<std::string>{"b", "c"}));
    expectLinked();
}

TEST_F(TrackListTest, MiddleRemovalLinksAcrossTheGap) {
    TrackItem& a = item("a", 1);
    TrackItem& b = item("b", 2);
    TrackItem& c = item("c", 3);
    for (TrackItem* t : {&a, &b, &c}) track.AddTrackItem(*t);
    track.removeItem(b);
    EXPECT_EQ(a.adjacent_track_items[1].get(), &c);
    EXPECT_EQ(c.adjacent_track_items[0].get(), &a);
}

// A moving bogie point re-inserts itself each time it passes an item: remove,
// new distance, insert. Random runs against a plain model of the rule.
TEST_F(TrackListTest, RandomReinsertionKeepsOrderAndLinks) {
    // The fixed seed makes the sequence repeat, so a reported step number can be reached again.
    std::mt19937 rng(7);
    std::vector<TrackItem*> pool;
    for (int i = 0; i < 40; ++i) pool.push_back(&item("i" + std::to_string(i), 0));
    std::vector<TrackItem*> model;  // expected list order
    auto modelInsert = [&](TrackItem* t) {
        // Inserting before the first item with a greater distance puts t behind all its ties, and
        // at the end when none is greater.
        auto it = std::find_if(model.begin(), model.end(), [&](TrackItem* m) { return m->track_position > t->track_position; });
        model.insert(it, t);
    };
    for (int step = 0; step < 2000; ++step) {
        TrackItem* t = pool[rng() % pool.size()];
        auto inModel = std::find(model.begin(), model.end(), t);
        if (inModel != model.end()) {
            // Taken out before its distance changes: altering the distance of a listed item could
            // leave the list unsorted.
            track.removeItem(*t);
            model.erase(inModel);
        }
        // About one step in four leaves the item out, so the list also shrinks and later
        // insertions meet items that are not listed.
        if (rng() % 4 != 0) {
            t->track_position = static_cast<float>(rng() % 8);  // few values: many ties
            track.AddTrackItem(*t);
            modelInsert(t);
        }
        // The sizes are asserted first because the loop below indexes the list by the model's
        // size.
        ASSERT_EQ(track.track_items.size(), model.size());
        for (size_t i = 0; i < model.size(); ++i) ASSERT_EQ(track.track_items[i].get(), model[i]) << "step " << step;
    }
    // The order is compared after each step, the links once here: a wrong link that was not
    // overwritten later shows up now.
    expectLinked();
}

}  // namespace
}  // namespace vk
