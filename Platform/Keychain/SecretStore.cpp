/*
 * Keeps each secret as one entry in the user's secret service, using libsecret's blocking password
 * calls. Reading, writing and removing all find the entry by a single attribute, the item name,
 * under one shared schema. Each passes its error to Report, which prints and frees it, so a failed
 * write or removal shows only on stderr.
 */
#include "Platform/Keychain/SecretStore.h"

#include <libsecret/secret.h>

#include <cstdio>

namespace platformkeychain
{
namespace
{
const SecretSchema* Schema()
{
    // Static, so the pointer handed out stays valid. With SECRET_SCHEMA_NONE libsecret matches the
    // schema name as well as the item, so changing the name would hide entries already stored.
    static const SecretSchema schema = {
        "ovrin.game.Keychain",
        SECRET_SCHEMA_NONE,
        {{"item", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &schema;
}

// The service's error, never the secret.
void Report(const char* what, GError* error)
{
    if (error == nullptr)
        return;
    std::fprintf(stderr, "keychain: %s: %s\n", what, error->message);
    g_error_free(error);
}
}

bool Available()
{
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
    if (service == nullptr)
    {
        if (error != nullptr)
            g_error_free(error);
        return false;
    }
    g_object_unref(service);
    return true;
}

bool Load(const std::string& item, std::string& secret)
{
    GError* error = nullptr;
    gchar* found = secret_password_lookup_sync(Schema(), nullptr, &error, "item", item.c_str(), nullptr);
    Report("lookup failed", error);
    // Null without an error means there is no such item: Report has printed nothing and the caller
    // just gets false.
    if (found == nullptr)
        return false;
    secret = found;
    // Wipes the text before freeing it, which a plain g_free would not do.
    secret_password_free(found);
    return true;
}

void Save(const std::string& item, const std::string& secret)
{
    GError* error = nullptr;
    const std::string label = "Game keychain: " + item;
    // An entry with the same item is replaced, so saving twice leaves one.
    secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(), nullptr, &error, "item",
                               item.c_str(), nullptr);
    Report("store failed", error);
}

void Remove(const std::string& item)
{
    GError* error = nullptr;
    secret_password_clear_sync(Schema(), nullptr, &error, "item", item.c_str(), nullptr);
    Report("clear failed", error);
}
}
