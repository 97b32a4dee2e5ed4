/*
 * Carries sign-in, friend and player loads from the game service to the scripts, and turns the
 * photos it returns into textures. The service's answers are wrapped by PostSocialCompletion and
 * run later by DispatchQueuedSocialCallbacks; one answer may start the next request, as friend
 * identifiers lead to players and players to photos. Loaded data goes out directly through
 * InvokeSocialCallback, while the signal that ends a load goes through the queue, so scripts hear
 * of the end after the data. The mutex covers the two lists only; the local user and the invoker
 * rely on the main thread.
 */
#include "Runtime/IOSPlatform/SocialPlatform.h"

#include "Runtime/Image/ImageReference.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <deque>
#include <memory>
#include <mutex>
#include <sstream>

namespace
{
struct QueuedCallback
{
    // Kept as a bare pointer, so the text must outlive the entry; the callers here pass string
    // literals.
    const char* method;
    // kSocialCallbackNoArgument (-1000) marks a call without argument, so that number itself
    // cannot be delivered as a value.
    int32_t value;
};

// Guards the queue and the posted completions; nothing runs while it is held.
std::mutex s_QueueMutex;
std::deque<QueuedCallback> s_Queue;
std::vector<std::function<void()>> s_Completions;
SocialScriptInvoker s_Invoker = nullptr;
std::unique_ptr<GcLocalUser> s_LocalUser;

const int kDefaultUserImageSize = 76;
const int kSocialAwakeMode = 4;

// "major.minor..." compared part by part as numbers.
bool SystemVersionAtLeast(const std::string& version, int major, int minor)
{
    // Parts missing from the text stay 0, so "5" reads as 5.0. Numbers put 10.0 above 4.1, where a
    // comparison of text would not.
    std::istringstream in(version);
    int have[2] = {0, 0};
    char dot = 0;
    in >> have[0] >> dot >> have[1];
    // A different major decides alone: 5.0 passes for 4.1 despite its lower minor, while 4.0 has
    // the same major and fails on the minor.
    return have[0] != major ? have[0] > major : have[1] >= minor;
}

bool PhotosAvailable(gamekit::Service* service)
{
    return SystemVersionAtLeast(service->SystemVersion(), 5, 0);
}

enum LoadCondition
{
    kUsersLoad = 0,
    kFriendsLoad = 1,
};

// The end of a friends or users load. A failed friends load answers 0 (success 1).
void TriggerCallback(LoadCondition condition, bool succeeded)
{
    // Only a friends load carries its outcome; a users load ends with the same call whether it
    // succeeded or failed.
    if (condition == kFriendsLoad)
        QueueSocialCallback("TriggerFriendsCallbackWrapper", succeeded ? 1 : 0);
    else
        QueueSocialCallbackNoArgument("TriggerUsersCallbackWrapper");
}

// Sends the player count, then one record per player, then the photos as they arrive. With three
// friends and photos available: ClearFriends 3, SetFriends for 0 to 2, three SetFriendImage calls
// in any order, and the third of these queues the end of the load.
void ProcessUsers(const std::vector<gamekit::Player>& players, LoadCondition condition)
{
    gamekit::Service* service = GameKitServiceIfAvailable();
    const int32_t count = static_cast<int32_t>(players.size());
    InvokeSocialCallback({condition == kFriendsLoad ? "ClearFriends" : "ClearUsers", nullptr, count});
    const bool photos = service != nullptr && PhotosAvailable(service);
    // Each load counts its own photos: overlapping loads must not end each other.
    auto arrived = std::make_shared<int32_t>(0);
    for (int32_t i = 0; i < count; ++i)
    {
        const gamekit::Player& player = players[static_cast<size_t>(i)];
        // With photos on the way the record's image is null and follows in a separate call;
        // otherwise the default picture goes out at once.
        GcUserProfileData record{player.alias, player.playerID, player.isFriend ? 1 : 0, photos ? nullptr : CreateDefaultUserImage()};
        InvokeSocialCallback({condition == kFriendsLoad ? "SetFriends" : "SetUser", nullptr, SocialScriptCall::Profile{record, i}});
        if (!photos)
            continue;
        // The index travels with the request because photos may come back in a different order
        // from the records.
        service->LoadPhoto(player.playerID.value_or(""), [i, count, condition, arrived](std::optional<gamekit::Image> photo, gamekit::Error error) {
            PostSocialCompletion([=] {
                InvokeSocialCallback({condition == kFriendsLoad ? "SetFriendImage" : "SetUserImage", nullptr,
                                      SocialScriptCall::Image{UserImageFromPhoto(photo, error), i}});
                // Counted in the main-thread completion, so the counter needs no lock. A failed
                // photo counts too, since UserImageFromPhoto still gives a picture; without that
                // the load would never end.
                if (++*arrived == count)
                    TriggerCallback(condition, true);
            });
        });
    }
    // No photo will arrive to end the load in these cases, so it ends here.
    if (count == 0 || !photos)
        TriggerCallback(condition, true);
}

void LoadUsers(const std::optional<std::vector<std::string>>& playerIDs, LoadCondition condition)
{
    gamekit::Service* service = GameKitServiceIfAvailable();
    if (!playerIDs.has_value() || playerIDs->empty() || service == nullptr)
    {
        // An empty list is a success with nothing to fetch; a missing list (a failed friends
        // request) or a missing service is a failure.
        TriggerCallback(condition, playerIDs.has_value() && service != nullptr);
        return;
    }
    service->LoadPlayers(*playerIDs, [condition](std::optional<std::vector<gamekit::Player>> players, gamekit::Error error) {
        PostSocialCompletion([=] {
            if (error.has_value() || !players.has_value())
                TriggerCallback(condition, false);
            else
                ProcessUsers(*players, condition);
        });
    });
}

Texture2D* FindImage(int32_t instanceID)
{
    // Pictures are remembered by instance ID rather than by pointer, so a texture destroyed
    // meanwhile is looked up again instead of being used through a stale address. 0 stands for no
    // picture yet.
    return instanceID != 0 ? ObjectCast<Texture2D>(Object::FindByInstanceIDUnlocked(instanceID)) : nullptr;
}
}

void SetSocialScriptInvoker(SocialScriptInvoker invoker)
{
    s_Invoker = invoker;
}

void InvokeSocialCallback(SocialScriptCall call)
{
    if (s_Invoker != nullptr)
        s_Invoker(call);
}

void QueueSocialCallback(const char* method, int32_t value)
{
    std::lock_guard<std::mutex> lock(s_QueueMutex);
    s_Queue.push_back({method, value});
}

void QueueSocialCallbackNoArgument(const char* method)
{
    QueueSocialCallback(method, kSocialCallbackNoArgument);
}

void PostSocialCompletion(std::function<void()> work)
{
    std::lock_guard<std::mutex> lock(s_QueueMutex);
    s_Completions.push_back(std::move(work));
}

void DispatchQueuedSocialCallbacks()
{
    std::vector<std::function<void()>> completions;
    {
        std::lock_guard<std::mutex> lock(s_QueueMutex);
        // Taking the whole list leaves the lock free while the completions run; they call
        // PostSocialCompletion and QueueSocialCallback, which lock the same non-recursive mutex
        // and would otherwise deadlock.
        completions.swap(s_Completions);
    }
    // A completion posted by one of these runs at the next dispatch.
    for (std::function<void()>& completion : completions)
        completion();

    // Delivered unlocked, so a producer never waits for a script and a script may queue more
    // (which a later frame delivers).
    QueuedCallback entry{nullptr, 0};
    {
        std::lock_guard<std::mutex> lock(s_QueueMutex);
        if (s_Queue.empty())
            return;
        // An entry queued by a completion above can be delivered in this same dispatch if nothing
        // older is waiting.
        entry = s_Queue.front();
        s_Queue.pop_front();
    }
    if (entry.method == nullptr)
        return;
    if (entry.value == kSocialCallbackNoArgument)
        InvokeSocialCallback({entry.method, nullptr, SocialScriptCall::NoArgument{}});
    else
        InvokeSocialCallback({entry.method, nullptr, entry.value});
}

gamekit::Service* GameKitServiceIfAvailable()
{
    GcLocalUser* user = GameCenterGetLocalUser();
    return user->gameKitAvailable ? gamekit::GetService() : nullptr;
}

GcLocalUser* GameCenterGetLocalUser()
{
    if (s_LocalUser == nullptr)
    {
        // Availability is decided once, on the first call, and kept until the test reset. It needs
        // a service, a local player and system version 4.1 or later.
        s_LocalUser = std::make_unique<GcLocalUser>(GcLocalUser{false, 0});
        gamekit::Service* service = gamekit::GetService();
        s_LocalUser->gameKitAvailable = service != nullptr && service->HasLocalPlayer() && SystemVersionAtLeast(service->SystemVersion(), 4, 1);
    }
    return s_LocalUser.get();
}

// Answers directly when the outcome is already known: 0 without a service, 1 when the player is
// signed in. Otherwise the answer is queued after the service has replied and, where photos are
// available, after the player's picture is ready.
void GameCenterAuthenticate(GcLocalUser* user)
{
    gamekit::Service* service = user->gameKitAvailable ? gamekit::GetService() : nullptr;
    if (service == nullptr)
    {
        InvokeSocialCallback({"AuthenticateCallbackWrapper", nullptr, 0});
        return;
    }
    if (service->LocalPlayerAuthenticated())
    {
        InvokeSocialCallback({"AuthenticateCallbackWrapper", nullptr, 1});
        return;
    }
    // The error is not looked at: the completion asks the service whether the player is signed in,
    // and that alone decides the answer.
    service->Authenticate([](gamekit::Error) {
        PostSocialCompletion([] {
            gamekit::Service* service = GameKitServiceIfAvailable();
            if (service == nullptr || !service->LocalPlayerAuthenticated())
            {
                QueueSocialCallback("AuthenticateCallbackWrapper", 0);
                return;
            }
            if (!PhotosAvailable(service))
            {
                GameCenterGetLocalUser()->imageInstanceID = CreateDefaultUserImage()->GetInstanceID();
                QueueSocialCallback("AuthenticateCallbackWrapper", 1);
                return;
            }
            service->LoadPhoto(service->LocalPlayerID().value_or(""), [](std::optional<gamekit::Image> photo, gamekit::Error error) {
                PostSocialCompletion([=] {
                    // The picture is stored before success is queued, so a script that reacts to
                    // the sign-in finds it. A failed photo gives a substitute picture and the
                    // sign-in still counts as successful.
                    GameCenterGetLocalUser()->imageInstanceID = UserImageFromPhoto(photo, error)->GetInstanceID();
                    QueueSocialCallback("AuthenticateCallbackWrapper", 1);
                });
            });
        });
    });
}

bool GameCenterIsAuthenticated(GcLocalUser* user)
{
    // Asked of the service on each call, so a later change of the sign-in state shows up here
    // without any update of the user record.
    gamekit::Service* service = gamekit::GetService();
    return user->gameKitAvailable && service != nullptr && service->LocalPlayerAuthenticated();
}

// The service may know the player before the sign-in completes: nothing is told until it has.
std::string GameCenterLocalUserName(GcLocalUser* user)
{
    return GameCenterIsAuthenticated(user) ? gamekit::GetService()->LocalPlayerAlias().value_or("") : std::string();
}

std::string GameCenterLocalUserID(GcLocalUser* user)
{
    return GameCenterIsAuthenticated(user) ? gamekit::GetService()->LocalPlayerID().value_or("") : std::string();
}

bool GameCenterIsUnderage(GcLocalUser* user)
{
    gamekit::Service* service = gamekit::GetService();
    return user->gameKitAvailable && service != nullptr && service->LocalPlayerUnderage();
}

Texture2D* GameCenterLocalUserImage(GcLocalUser* user)
{
    if (GameCenterIsAuthenticated(user))
        if (Texture2D* image = FindImage(user->imageInstanceID))
            return image;
    // Reached when the player is not signed in or the remembered picture no longer exists; the new
    // default picture's ID replaces the old one.
    Texture2D* image = CreateDefaultUserImage();
    user->imageInstanceID = image->GetInstanceID();
    return image;
}

void GameCenterLoadFriends(GcLocalUser* user)
{
    if (!GameCenterIsAuthenticated(user))
    {
        InvokeSocialCallback({"TriggerFriendsCallbackWrapper", nullptr, 0});
        return;
    }
    gamekit::GetService()->LoadFriendIDs([](std::optional<std::vector<std::string>> ids, gamekit::Error error) {
        // An error discards any identifiers that came with it, so LoadUsers reports failure; an
        // empty list without an error reports success.
        PostSocialCompletion([=] { LoadUsers(error.has_value() ? std::nullopt : ids, kFriendsLoad); });
    });
}

void GameCenterLoadUsers(const std::vector<std::string>& playerIDs)
{
    LoadUsers(playerIDs, kUsersLoad);
}

Texture2D* CreateDefaultUserImage()
{
    Texture2D* texture = NewTexture2DObject(kSocialAwakeMode, kMemTexture);
    texture->InitTexture(kDefaultUserImageSize, kDefaultUserImageSize, kTexFormatARGB32, 0, 1, 0);
    return texture;
}

Texture2D* TextureFromUIImage(const std::optional<gamekit::Image>& image)
{
    Texture2D* texture = NewTexture2DObject(kSocialAwakeMode, kMemTexture);
    const int width = image.has_value() ? image->width : 0, height = image.has_value() ? image->height : 0;
    // A size no texture takes gets the default picture instead.
    if (!texture->InitTexture(width, height, kTexFormatARGB32, 0, 1, 0))
    {
        // The refused texture object already exists and must be deleted before the default one
        // takes its place.
        Object::DeleteObject(texture);
        return CreateDefaultUserImage();
    }
    // The service's rows come top first, the texture's bottom first; a picture without all its
    // pixels keeps the texture's own.
    ImageReference level0;
    // Four bytes per pixel: a 2 by 2 picture must bring exactly 16 bytes, or the blit would read
    // beyond its data. The product is formed in size_t so that it does not overflow int.
    if (image.has_value() && image->rgba.size() == size_t(width) * size_t(height) * 4 &&
        texture->GetImageReference(level0))
    {
        // A view over the service's own bytes without a copy; the const is cast away only to build
        // the view, which serves as the blit's source.
        ImageReference rows(width, height, width * 4, kTexFormatRGBA32, const_cast<uint8_t*>(image->rgba.data()));
        level0.BlitImage(rows);
        // The flip works on the texture's pixels, so it has to follow the blit, and the update
        // comes last to pick up both.
        level0.FlipImageY();
        texture->UpdateImageData();
    }
    return texture;
}

Texture2D* UserImageFromPhoto(const std::optional<gamekit::Image>& photo, const gamekit::Error& error)
{
    // A photo wins over an error that came with it. With neither, TextureFromUIImage is asked for
    // a 0 by 0 texture.
    if (error.has_value() && !photo.has_value())
        return CreateDefaultUserImage();
    return TextureFromUIImage(photo);
}

void ResetSocialPlatformForTests()
{
    // The script invoker stays set, so a test that installed one keeps it across resets.
    std::lock_guard<std::mutex> lock(s_QueueMutex);
    s_Queue.clear();
    s_Completions.clear();
    s_LocalUser.reset();
}
