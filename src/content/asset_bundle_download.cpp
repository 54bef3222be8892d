/*
 * Fetches a catalogue entry's bundle from the content server or the local store and reports the
 * outcome as a DownloadResultDataNew. A request gets its own object with a DownloadInstance,
 * entered in InstanceList, while the coroutine doing the work is started on the service and so
 * does not depend on that object. The coroutine hands its result to Delivery, which raises the
 * transfer's event or, once the object is gone, calls the service directly. OnDownloadComplete and
 * OnLoadComplete pass the result to the service's listeners, release the bundle according to its
 * BundleType and destroy the transfer object. A local request for a bundle already in assetsCache
 * goes through loadFromCache instead, which raises the service's event itself.
 */
#include "content/asset_bundle_download.h"

#include <cmath>
#include <fstream>

#include "content/all_asset_manager.h"
#include "content/local_store.h"
#include "menus/menu_plm.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/system/toast.h"
#include "platform/system/web.h"

namespace vk {

namespace fs = std::filesystem;

namespace {

// Removes the temporary download however the sequence ends.
struct TempFile {
    // An empty path means there is nothing to remove; downloadSequence clears it once the file has
    // become the stored bundle.
    fs::path path;
    ~TempFile() {
        if (!path.empty()) {
            // The error_code overload keeps a failed removal from throwing out of a destructor.
            std::error_code ec;
            fs::remove(path, ec);
        }
    }
};

// Stops a web request that is still running when the sequence ends.
struct RequestGuard {
    std::shared_ptr<WebRequest> request;
    ~RequestGuard() {
        if (request && !request->isDone()) request->abort();
    }
};

// Releases a bundle that was built but never handed on.
struct BundleGuard {
    std::shared_ptr<Bundle> bundle;
    ~BundleGuard() {
        if (bundle) bundle->unload(true);
    }
    // Moving leaves the member null, so the destructor no longer unloads what the caller now
    // holds.
    std::shared_ptr<Bundle> release() { return std::move(bundle); }
};

void toast(World& w, const std::string& text) {
    if (auto* t = w.service<Toasts>())
        t->show(text, ToastLength::Short);
    else
        log::info("toast: " + text);
}

// The transfer's own event if its object lives, else the service takes the
// result as it would from the event (a transfer whose scene went away).
struct Delivery {
    // Reads as null once the transfer's object is destroyed, which is how the call below tells the
    // two routes apart.
    Ref<DownloadInstance> self;
    // Shared with the DownloadInstance, so the flag can still be read after stopAllDownloads has
    // destroyed that object.
    std::shared_ptr<bool> stopped;
    std::function<void(DownloadResultDataNew)> lost;
    void operator()(DownloadResultDataNew& R) const {
        if (*stopped) {  // dropped by stopAllDownloads: no result, and nobody keeps its bundle
            if (R.ab) R.ab->unload(true);
            return;
        }
        if (DownloadInstance* t = self.get()) {
            if (!t->downloadResultEvent.empty()) t->downloadResultEvent.raise(R);
        } else if (lost) {
            // With the object gone, a null instance leaves endTransfer nothing to unsubscribe or
            // destroy, which is why the `lost` callbacks can pass subscription 0.
            R.instance = nullptr;
            lost(R);
        }
    }
};

// Runs a download from the checks through request, verification, opening and storing to the
// result. The transfer object may vanish at any co_await, so self is looked up again each time it
// is needed. Name, size and hash are copied at the start, so the later checks compare against the
// values the request began with.
Co downloadSequence(AssetBundleDownload* service, Ref<DownloadInstance> self, Ref<AssetBundleClass> abcRef,
                    float time_limit, Delivery deliver) {
    World& w = service->world();
    AssetBundleClass& abc = *abcRef;
    self->abc = abcRef;
    DownloadResultDataNew R(abc.asset_name);
    R.id = abc.id;
    R.instance = &self->gameObject();
    R.descriptor = abcRef;
    const std::string assetName = abc.asset_name;
    const std::string objectName = abc.gameObject().name();
    const int64_t expected = abc.bundle_bytes;
    const std::string expectedHash = abc.bundle_sha256;
    auto note = [&](const std::string& s) {
        if (auto* t = self.get()) t->status += "\n" + s;
    };
    // Only logs and notes the reason; the caller still has to deliver R and end the sequence.
    auto refuse = [&](const std::string& why) {
        log::error("download of \"" + assetName + "\" (id " + std::to_string(R.id) + ") failed: " + why);
        note("failed: " + why);
    };

    std::string why;
    // Worked out before the request, so an entry that could not be stored costs no transfer.
    auto target = storedBundlePath(abc, &why);
    if (!target) {
        refuse(why);
        deliver(R);
        co_return;
    }
    std::string validWhy;
    // The link is appended to the server address as it stands, so it must pass the bundle name
    // rules first.
    if (!validBundleName(abc.server_link, &validWhy)) {
        refuse("unsafe server link \"" + abc.server_link + "\": " + validWhy);
        deliver(R);
        co_return;
    }
    AllAssetManager* registry = MenuPLM::allAssetManager.get();
    auto* web = w.service<WebService>();
    // serverCount selects the entry of serverLinks; an index past the end is refused rather than
    // read.
    size_t index = static_cast<size_t>(AssetInstaller::serverCount);
    if (!registry || index >= registry->serverLinks.size() || !web) {
        refuse(!web ? "no web service" : "no content server address");
        deliver(R);
        co_return;
    }
    std::string url = registry->serverLinks[index] + abc.server_link;

    // Declared before the request and bundle guards and therefore destroyed after them: on every
    // exit the request is stopped and the bundle released before the file is removed.
    TempFile temp;
    DataFiles& files = dataFiles(w);
    try {
        files.createFolder(target->parent());
        // Created in the target's own folder, beside the place where storeDownload will commit it.
        temp.path = files.temporaryFile(target->parent());
    } catch (const std::exception& e) {
        refuse(e.what());
        deliver(R);
        co_return;
    }
    WebRequestOptions options;
    options.bodyFile = temp.path;
    // A known size is also the upper limit, so a longer body is cut off at the catalogue's figure.
    // Zero or less means the size is unknown and the default limit applies.
    options.maxBytes = expected > 0 ? expected : DownloadInstance::kDefaultMaxBytes;
    options.expectedBytes = expected;
    options.hashBody = true;
    RequestGuard guard{web->get(url, options)};
    WebRequest& request = *guard.request;
    note("requested " + url);

    float lastBytes = 0;
    // 0 means no error, 1 a failed request and 2 a stall.
    int32_t isError = 0;
    double timer = w.time().unscaledTime;
    if (auto* t = self.get()) {
        t->isError = 0;
        t->timer = timer;
    }
    while (!request.isDone()) {
        // These two are static and shared by all transfers, so while several run they show the one
        // that wrote last.
        DownloadInstance::progressvalue = request.downloadProgress();
        DownloadInstance::percentage = DownloadInstance::progressvalue * 100;
        float bytes = static_cast<float>(request.downloadedBytes());
        double now = w.time().unscaledTime;
        // A stall is time without new bytes, not total time. With a limit of 10, bytes last seen
        // at 5.0 and none since, the loop breaks with 2 once the clock passes 15.0; any new byte
        // count restarts the wait.
        if (bytes == lastBytes) {
            if (std::fabs(timer - now) > time_limit) {
                isError = 2;
                break;
            }
        } else {
            timer = now;
            lastBytes = bytes;
        }
        if (auto* t = self.get()) t->timer = timer;
        DownloadInstance::progressvalue = request.downloadProgress();
        co_await nextFrame();
    }
    co_await nextFrame();
    // A stalled request that ends with an error during the extra frame is reported as 1, so it
    // gets the toast instead of the stall message.
    if (request.isDone() && request.hasError()) {
        log::error("error while downloading:" + request.error());
        isError = 1;
    }
    // Read again with no suspension before the test below, so the shared value is this request's
    // own there.
    DownloadInstance::progressvalue = request.downloadProgress();
    log::info("prrogress :" + std::to_string(DownloadInstance::progressvalue));
    if (isError == 2) {
        request.abort();
        log::error("download of \"" + assetName + "\" stalled: no bytes for " +
                   std::to_string(static_cast<int>(time_limit)) + " s");
    }
    if (auto* t = self.get()) t->isError = isError;
    // Each failure is reported once: an error by the toast and its log line, a stall by the
    // message above, and a request that ended without error but below 0.9, say at 0.85, by refuse.
    if (isError != 0 || DownloadInstance::progressvalue < 0.9f) {
        if (isError == 1) toast(w, "No Internet Connection");
        if (isError == 0) refuse("the download ended at progress " + std::to_string(DownloadInstance::progressvalue));
        deliver(R);
        co_return;
    }

    // The bytes must be exactly the catalogue's bundle before anything of them is used.
    int64_t size = request.downloadedBytes();
    std::string hash = request.bodySha256();
    std::error_code sizeError;
    // When file_size fails it returns the largest unsigned value, which becomes -1 here and
    // matches no real size. sizeError is read after the call because || evaluates left to right.
    if (static_cast<int64_t>(fs::file_size(temp.path, sizeError)) != size || sizeError) {
        refuse("the downloaded file is not the received bytes");
        deliver(R);
        co_return;
    }
    // Skipped when the catalogue gives no size; only the hash can then tie the bytes to the entry.
    if (expected > 0 && size != expected) {
        refuse("received " + std::to_string(size) + " bytes, the catalogue says " + std::to_string(expected));
        deliver(R);
        co_return;
    }
    // A plain text comparison, so the catalogue must spell the hash exactly as bodySha256 does,
    // letter case included.
    if (!expectedHash.empty() && hash != expectedHash) {
        refuse("the received bytes do not match the catalogue's SHA-256");
        deliver(R);
        co_return;
    }

    BundleGuard built;
    try {
        built.bundle = Bundle::openFile(w, temp.path);
    } catch (const Bundle::AlreadyLoaded& e) {
        log::info(e.what());
        log::warning("ALREADY IN CACHE downloaded asset name:" + objectName);
        R.asset = nullptr;
        R.ab = nullptr;
        R.success = false;
        // Not treated as a refusal: this flag makes OnDownloadComplete look for the loaded bundle
        // in assetsCache and turn the result into a success if it is there.
        R.alreadyExists = true;
        deliver(R);
        co_return;
    } catch (const std::exception& e) {
        refuse(std::string("no bundle: ") + e.what());
        deliver(R);
        co_return;
    }
    co_await nextFrame();
    co_await nextFrame();
    // The first asset name is what cachedFor matches on, so a bundle that starts with another name
    // could not be found again under this entry.
    if (built.bundle->assetNames().front() != assetName) {
        refuse("the bundle's first asset is \"" + built.bundle->assetNames().front() + "\"");
        deliver(R);
        co_return;
    }
    // Loaded before the file is stored, so a bundle whose template fails never reaches the store.
    GameObject* tmpl = built.bundle->loadAsset(assetName);
    co_await nextFrame();
    if (!tmpl) {
        refuse("the bundle's template \"" + assetName + "\" does not load");
        deliver(R);
        co_return;
    }
    // Both routes do the same work; the static one needs no living transfer object.
    bool stored = false;
    if (auto* t = self.get())
        stored = t->SaveDownloadedAsset(temp.path, abc);
    else
        stored = DownloadInstance::storeDownload(w, temp.path, abc);
    if (!stored) {
        refuse("the bundle could not be stored");
        deliver(R);
        co_return;
    }
    temp.path.clear();  // it is the stored file now
    note("stored");
    // A living transfer without listeners has nobody to hand the bundle to, but the file stays
    // stored. If the object is gone, the sequence goes on and Delivery calls the service.
    if (self && self->downloadResultEvent.empty()) co_return;  // the bundle guard releases it
    co_await nextFrame();
    R.asset = tmpl;
    tmpl->setName(tmpl->name() + "web");
    R.success = true;
    // From here the receiver of R is responsible for the bundle; without the release the guard
    // would unload it as the sequence ends.
    R.ab = built.release();
    deliver(R);
}

// The counterpart of downloadSequence for a bundle already in the store: no request and no
// temporary file, just opening, checking the first asset name and loading the template.
Co localSequence(AssetBundleDownload* service, Ref<DownloadInstance> self, Ref<AssetBundleClass> abcRef,
                 Delivery deliver) {
    World& w = service->world();
    AssetBundleClass& abc = *abcRef;
    self->abc = abcRef;
    DownloadResultDataNew R(abc.asset_name);
    R.id = abc.id;
    R.instance = &self->gameObject();
    R.descriptor = abcRef;
    const std::string assetName = abc.asset_name;
    const std::string objectName = abc.gameObject().name();

    BundleGuard built;
    std::string why;
    // Each failure here, whether a bad name, an unreadable file or a bundle that is already
    // loaded, is only logged and leaves built.bundle null for the branch further down.
    if (auto target = storedBundlePath(abc, &why)) {
        try {
            built.bundle = Bundle::openFile(w, dataFiles(w).fullPath(*target));
        } catch (const std::exception& e) {
            log::error(std::string("no bundle: ") + e.what());
        }
    } else {
        log::error("no bundle for \"" + assetName + "\": " + why);
    }
    co_await nextFrame();
    co_await nextFrame();
    co_await nextFrame();
    if (built.bundle && built.bundle->assetNames().front() != assetName) {
        log::error("no bundle: the stored bundle of \"" + assetName + "\" begins with \"" +
                   built.bundle->assetNames().front() + "\"");
        built.bundle->unload(true);
        // Cleared so that the guard does not unload it a second time and the next test takes the
        // failure path.
        built.bundle = nullptr;
    }
    if (!built.bundle) {
        log::warning("ALREADY IN CACHE downloaded asset name:" + objectName);
        // Set for every bundle that could not be opened, whatever the cause, so that
        // OnLoadComplete tries the cache before reporting failure.
        R.alreadyExists = true;
        deliver(R);
        co_return;
    }
    co_await nextFrame();
    co_await nextFrame();
    if (self && self->downloadResultEvent.empty()) co_return;
    GameObject* tmpl = built.bundle->loadAsset(assetName);
    co_await nextFrame();
    // Unlike a bundle that does not open, this leaves alreadyExists alone, so the cache is not
    // consulted.
    if (!tmpl) {
        log::error("load of \"" + assetName + "\" failed: its template does not load");
        deliver(R);
        co_return;
    }
    R.asset = tmpl;
    R.ab = built.release();
    R.success = true;
    deliver(R);
}

}  // namespace

// ---- DownloadInstance

bool DownloadInstance::storeDownload(World& w, const fs::path& downloaded, const AssetBundleClass& descriptor) {
    // Every failure, including an unusable name thrown as FileError, ends in the one handler and
    // comes back as false. After true the file at `downloaded` has been committed, and the caller
    // must no longer remove it.
    try {
        std::string why;
        auto target = storedBundlePath(descriptor, &why);
        if (!target) throw FileError(why);
        DataFiles& files = dataFiles(w);
        files.createFolder(SafePath(kStoreFolder));
        files.createFolder(target->parent());
        files.commitFile(downloaded, *target);
        return true;
    } catch (const std::exception& e) {
        log::error(std::string("storing the bundle of \"") + descriptor.asset_name + "\" failed: " + e.what());
        return false;
    }
}

bool DownloadInstance::SaveDownloadedAsset(const fs::path& downloaded, const AssetBundleClass& descriptor) {
    return storeDownload(world(), downloaded, descriptor);
}

// ---- AssetBundleDownload: stored files

bool AssetBundleDownload::storedFileExists(World& world, const AssetBundleClass& abc) {
    // Any exception counts as "not stored", so callers get a plain answer. A folder at that path
    // does not count as a bundle.
    try {
        auto target = storedBundlePath(abc);
        if (!target) return false;
        DataFiles& files = dataFiles(world);
        return files.exists(*target) && !files.isFolder(*target);
    } catch (const std::exception&) {
        return false;
    }
}

bool AssetBundleDownload::deleteStoredFile(World& world, const AssetBundleClass& abc) {
    std::string why;
    auto target = storedBundlePath(abc, &why);
    if (!target) {
        log::error("not deleting the stored bundle of \"" + abc.asset_name + "\": " + why);
        return false;
    }
    try {
        DataFiles& files = dataFiles(world);
        // A folder in the bundle's place is left alone and reported, never removed.
        if (files.isFolder(*target)) {
            log::error("not deleting " + target->text() + ": it is a folder");
            return false;
        }
        files.remove(*target);
        return true;
    } catch (const std::exception& e) {
        log::error(std::string("deleting the stored bundle failed: ") + e.what());
        return false;
    }
}

CheckResult AssetBundleDownload::checkIfExists(const AssetBundleClass& _abc) const {
    return storedFileExists(world(), _abc) ? CheckResult::downloaded : CheckResult::not_downloaded;
}

bool AssetBundleDownload::deleteLocalData(const AssetBundleClass& _abc) const { return deleteStoredFile(world(), _abc); }

// ---- requests

DownloadInstance& AssetBundleDownload::makeTransfer(AssetBundleClass& _abc, BundleType _type) {
    GameObject& o = world().create(_abc.asset_name);
    auto& t = o.addComponent<DownloadInstance>();
    t.bundleType = _type;
    // Listing the transfer is what lets stopAllDownloads reach it and removeFromList notice when
    // the last one has finished.
    InstanceList.push_back(&t);
    return t;
}

void AssetBundleDownload::downloadAsset(AssetBundleClass& _abc, BundleType _type) {
    DownloadInstance& t = makeTransfer(_abc, _type);
    // The suffix OnDownloadComplete adds to the template's name. It is one member for the whole
    // service, so it holds the tag of the latest request.
    typeS = "web" + std::to_string(counter);
    ++counter;
    Ref<AssetBundleDownload> me = this;
    // The callback needs its own subscription id, which exists only after subscribe returns. The
    // shared slot is filled then, before the sequence starts and can raise the event.
    auto sub = std::make_shared<uint64_t>(0);
    *sub = t.downloadResultEvent.subscribe([me, sub, _type](const DownloadResultDataNew& r) {
        if (auto* s = me.get()) s->OnDownloadComplete(r, *sub, _type);
    });
    // How long the byte count may stand still depends on the kind of bundle.
    float limit = _type == BundleType::Temporary ? DownloadInstance::kTemporaryStall : DownloadInstance::kOtherStall;
    // Taken over when the transfer's object is gone: the result still reaches the service, if that
    // is alive, with 0 in place of a subscription.
    Delivery d{&t, t.stopped, [me, _type](DownloadResultDataNew r) {
                   if (auto* s = me.get()) s->OnDownloadComplete(std::move(r), 0, _type);
               }};
    startSequence(downloadSequence(this, &t, &_abc, limit, std::move(d)));
}

std::shared_ptr<Bundle> AssetBundleDownload::cachedFor(const std::string& asset_name) const {
    // The exact first asset name: a bundle "eng10" must never answer for "eng1".
    for (auto& b : assetsCache)
        if (b && b->loaded() && !b->assetNames().empty() && b->assetNames().front() == asset_name) return b;
    return nullptr;
}

void AssetBundleDownload::loadFromLocal(AssetBundleClass& _abc, BundleType _type) {
    // A loaded bundle answers at once, without touching the stored file; opening it again could
    // fail as already loaded.
    if (auto cached = cachedFor(_abc.asset_name)) {
        startSequence(loadFromCache(&_abc, cached));
        return;
    }
    DownloadInstance& t = makeTransfer(_abc, _type);
    typeS = "local";
    Ref<AssetBundleDownload> me = this;
    auto sub = std::make_shared<uint64_t>(0);
    *sub = t.downloadResultEvent.subscribe([me, sub, _type](const DownloadResultDataNew& r) {
        if (auto* s = me.get()) s->OnLoadComplete(r, *sub, _type);
    });
    Delivery d{&t, t.stopped, [me, _type](DownloadResultDataNew r) {
                   if (auto* s = me.get()) s->OnLoadComplete(std::move(r), 0, _type);
               }};
    startSequence(localSequence(this, &t, &_abc, std::move(d)));
}

// Answers a request from a cached bundle with the same kind of result as a transfer. The bundle
// stays in assetsCache and is not released here, whatever BundleType was asked for.
Co AssetBundleDownload::loadFromCache(Ref<AssetBundleClass> _abc, std::shared_ptr<Bundle> _cache) {
    GameObject& o = world().create(_abc->asset_name);
    Ref<DownloadInstance> t = &o.addComponent<DownloadInstance>();
    t->abc = _abc;
    InstanceList.push_back(t);
    DownloadResultDataNew R(_abc->asset_name);
    R.success = true;
    R.id = _abc->id;
    R.descriptor = _abc;
    GameObject* tmpl = _cache->loadAsset(_abc->asset_name);
    co_await nextFrame();
    // Looked up after the suspension, since the object may have been destroyed during that frame.
    R.instance = t ? &t->gameObject() : nullptr;
    R.asset = tmpl;
    R.ab = _cache;
    if (!tmpl) R.success = false;  // the cached bundle lost its template: no success without one
    co_await nextFrame();
    if (!downloadResultEvent.empty()) downloadResultEvent.raise(R);
    // The transfer object lives on for four frames after the event, so listeners can still use
    // R.instance in that time.
    for (int i = 0; i < 4; ++i) co_await nextFrame();
    removeFromList(R);
    if (t) world().destroy(t->gameObject());
    co_await nextFrame();
}

// ---- results

void AssetBundleDownload::releaseByKind(const DownloadResultDataNew& R, BundleType type, bool delivered) {
    // Called after the listeners have returned, so they must not count on a Temporary or Permanent
    // bundle staying loaded. A delivered Manual one stays in assetsCache until removeFromMemory.
    if (!R.ab) return;
    switch (type) {
        case BundleType::Temporary: R.ab->unload(true); break;
        case BundleType::Permanent: R.ab->unload(false); break;
        case BundleType::Manual:
            // A Manual bundle nobody received is not cached; releasing it keeps
            // its identity free for the next request.
            if (!delivered) R.ab->unload(false);
            break;
    }
}

// Takes R by value because a cache answer rewrites it, while the event hands out a const
// reference.
void AssetBundleDownload::OnDownloadComplete(DownloadResultDataNew R, uint64_t subscription, BundleType type) {
    if (R.success) {
        if (GameObject* a = R.asset.get()) a->setName(a->name() + "duplicate");
        bool delivered = false;
        if (!downloadResultEvent.empty()) {
            // Names grow step by step: a downloaded template "eng1" arrives as "eng1web", becomes
            // "eng1webduplicate" and, with typeS "web3", ends as "eng1webduplicateweb3". The last
            // part is added only when someone listens.
            if (GameObject* a = R.asset.get()) a->setName(a->name() + typeS);
            // Cached before the event is raised, so a listener that asks for the same entry again
            // already finds it.
            if (type == BundleType::Manual) assetsCache.push_back(R.ab);
            downloadResultEvent.raise(R);
            delivered = true;
        }
        removeFromList(R);
        releaseByKind(R, type, delivered);
    } else {
        // A hit changes R to a success but stays in this branch, so the cached bundle is neither
        // released nor added to the cache again.
        if (R.alreadyExists) answerFromCache(R, false);
        if (!downloadResultEvent.empty()) downloadResultEvent.raise(R);
        removeFromList(R);
    }
    // Comes last because removeFromList recognises the transfer by its object, which this call
    // destroys.
    endTransfer(R, subscription);
}

// Mirrors OnDownloadComplete, except that the bundle is released before the list is updated, so
// DownloadResultCompletedEvent comes after the release.
void AssetBundleDownload::OnLoadComplete(DownloadResultDataNew R, uint64_t subscription, BundleType type) {
    if (R.success) {
        if (GameObject* a = R.asset.get()) a->setName(a->name() + "duplicate");
        bool delivered = false;
        if (!downloadResultEvent.empty()) {
            if (GameObject* a = R.asset.get()) a->setName(a->name() + typeS);
            if (type == BundleType::Manual) assetsCache.push_back(R.ab);
            downloadResultEvent.raise(R);
            delivered = true;
        }
        releaseByKind(R, type, delivered);
        removeFromList(R);
    } else {
        if (R.alreadyExists) {
            log::info("assert already exist");
            answerFromCache(R, true);
        }
        if (!downloadResultEvent.empty()) downloadResultEvent.raise(R);
        removeFromList(R);
    }
    endTransfer(R, subscription);
}

// Changes R only when both the bundle and its template are found; otherwise the result stays the
// failure it was.
void AssetBundleDownload::answerFromCache(DownloadResultDataNew& R, bool logFound) {
    auto cached = cachedFor(R.asset_name);
    if (!cached) return;
    GameObject* tmpl = cached->loadAsset(R.asset_name);
    if (!tmpl) return;  // success only with the template in hand
    if (logFound) log::info("asset found" + tmpl->name() + std::to_string(tmpl->children().size()));
    R.asset = tmpl;
    R.ab = cached;
    R.success = true;
}

void AssetBundleDownload::endTransfer(const DownloadResultDataNew& R, uint64_t subscription) {
    if (GameObject* o = R.instance.get()) {
        if (auto* t = o->getComponent<DownloadInstance>()) t->downloadResultEvent.unsubscribe(subscription);
        world().destroy(*o);
    }
}

void AssetBundleDownload::removeFromList(const DownloadResultDataNew& R) {
    // Only the transfer this result belongs to leaves the list (another
    // running request for the same entry stays), and so do transfers whose
    // objects are gone, which can never report again.
    GameObject* mine = R.instance.get();
    InstanceList.erase(std::remove_if(InstanceList.begin(), InstanceList.end(),
                                      [&](const Ref<DownloadInstance>& t) {
                                          DownloadInstance* d = t.get();
                                          // With no instance in R, only transfers whose objects
                                          // are gone are dropped.
                                          return !d || (mine && &d->gameObject() == mine);
                                      }),
                       InstanceList.end());
    // Tells listeners that no transfer is left, whether the last one succeeded or failed.
    if (InstanceList.empty() && !DownloadResultCompletedEvent.empty()) DownloadResultCompletedEvent.raise();
}

void AssetBundleDownload::removeFromMemory() {
    // An entry may have been unloaded elsewhere, so each is checked before it is unloaded.
    for (auto& b : assetsCache)
        if (b && b->loaded()) b->unload(true);
    assetsCache.clear();
}

// The sequences run on the service and outlive the transfer objects destroyed here. The stopped
// flag makes Delivery discard their late results and unload any bundle they carry.
// DownloadResultCompletedEvent is not raised.
void AssetBundleDownload::stopAllDownloads() {
    for (auto& t : InstanceList) {
        if (DownloadInstance* d = t.get()) {
            d->downloadResultEvent.clear();
            *d->stopped = true;
            world().destroy(d->gameObject());
        }
    }
    InstanceList.clear();
}

VK_REGISTER_COMPONENT(DownloadInstance)
VK_REGISTER_COMPONENT(AssetBundleDownload)

}  // namespace vk
