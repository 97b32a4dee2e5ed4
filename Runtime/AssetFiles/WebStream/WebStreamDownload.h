#pragma once
// A downloaded stream file turning into a FileStream while it arrives. The download request feeds
// bytes from its connection thread; a worker thread per download takes them in 128 KB blocks,
// consumes the header, creates the stream that fits and writes the body to it; once per frame the
// main thread makes newly complete levels and inner files visible. Reference counted: the last
// Release destroys it.

#include "Runtime/AssetFiles/WebStream/FileStream.h"
#include "Runtime/AssetFiles/WebStream/WebStreamFormat.h"
#include "Runtime/ObjectModel/Threads/Mutex.h"
#include "Runtime/ObjectModel/Threads/Thread.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

inline constexpr uint32_t kStreamBlockSize = 131072;
// A feeder waits once this many blocks of one download are queued or being processed.
inline constexpr int kStreamBlocksInFlightLimit = 10;
inline constexpr size_t kMaxSpareStreamBlocks = 4;

inline constexpr char kHeaderErrorText[] = "Invalid Ovrin Web File (Can't parse header).";
inline constexpr char kBadLengthErrorText[] = "Bad file length.";
inline constexpr char kWorkerErrorText[] = "Couldn't start the web stream worker thread.";

class WebStreamDownload
{
public:
    // Makes the stream a header asks for; cacheName empty selects a memory stream.
    using FileStreamFactory = std::unique_ptr<FileStream> (*)(const WebStreamHeader& header,
                                                              const std::string& cacheName, int cacheVersion);

    // Starts the worker and links the download into the frame-update list. The reference count
    // starts at 0: the creator retains it at once. A null factory makes the engine's streams.
    WebStreamDownload(const char* cacheName, int cacheVersion, uint32_t expectedCRC,
                      FileStreamFactory factory = nullptr);
    WebStreamDownload(const WebStreamDownload&) = delete;
    WebStreamDownload& operator=(const WebStreamDownload&) = delete;

    void Retain();
    // Destroys the download when this was the last reference.
    void Release();

    // Appends the bytes received since the last call; complete marks the last call. Waits while the
    // download has too many blocks in flight, and drops the rest once the download has failed.
    void FeedData(const uint8_t* data, size_t count, bool complete);
    // Waits for the worker to end (the last bytes must have been fed as complete), then registers
    // the arrived files once.
    void FinishAndRegister();
    // Main thread: advances the ready levels and refreshes the listed inner files.
    void RegisterArrivedFiles();

    // Failed, or the required levels are present and either there is no CRC or the body was checked.
    bool IsDone() const;
    bool HasError() const { return m_Error.load(std::memory_order_acquire); }
    // Meaningful once HasError answers true.
    const std::string& GetErrorText() const { return m_ErrorText; }
    bool IsFinished() const { return m_Finished.load(std::memory_order_acquire); }
    int GetLevelsReady() const { return m_LevelsReady.load(std::memory_order_acquire); }
    bool HasEnoughLevels() const { return m_EnoughLevels.load(std::memory_order_acquire); }
    // The whole file's size from the header, 0 until the worker has read the header.
    uint32_t GetCompleteFileSize() const;
    int GetBlocksInFlight() const { return m_BlocksInFlight.load(); }
    // Whether the body goes to the download cache: a cache name was given, and the cache took the
    // first bytes (else the download goes on in memory). Takes the list lock.
    bool HasCacheName() const;
    // The stream, null until the worker made it. Hold the list lock (WebStreamListLock) while using
    // it from another thread than the worker.
    FileStream* GetFileStream() const { return m_FileStream.get(); }

    int GetAssetBundleInstanceID() const { return m_AssetBundleInstanceID; }
    void SetAssetBundleInstanceID(int instanceID) { m_AssetBundleInstanceID = instanceID; }

    // Shutdown: asks the worker to stop and waits for it.
    void StopWorker();

private:
    struct StreamBlock
    {
        uint32_t used;
        uint8_t* bytes;
    };
    // The blocks queued for the worker, oldest first. A queued block is in flight, so the in-flight
    // limit bounds them and a ring inside the download holds them without allocating.
    class StreamBlockQueue
    {
    public:
        bool empty() const { return m_Count == 0; }
        StreamBlock& front() { return m_Blocks[m_First]; }
        StreamBlock& back() { return m_Blocks[(m_First + m_Count - 1) % kStreamBlocksInFlightLimit]; }
        void push_back(const StreamBlock& block) { m_Blocks[(m_First + m_Count++) % kStreamBlocksInFlightLimit] = block; }
        void pop_back() { --m_Count; }
        void pop_front()
        {
            m_First = (m_First + 1) % kStreamBlocksInFlightLimit;
            --m_Count;
        }

    private:
        StreamBlock m_Blocks[kStreamBlocksInFlightLimit] = {};
        int m_First = 0;
        int m_Count = 0;
    };

    ~WebStreamDownload();
    static int WorkerMain(void* download);
    void RunWorker();
    bool ProcessBlock(const uint8_t* block, uint32_t used);
    // Reads the header from the first block; false (with the error set) when it cannot be read.
    bool ConsumeHeader(const uint8_t* block, uint32_t used);
    void CreateFileStream();
    void EndOfStream();
    // By value: a copied or formatted text moves in.
    void SetError(std::string text);
    uint8_t* AcquireStreamBlock();
    void ReleaseStreamBlock(uint8_t* block);

    std::atomic<int> m_BlocksInFlight{0};
    std::string m_CacheName;
    int m_CacheVersion = 0;
    std::atomic<int> m_LevelsReady{0};
    int m_ReferenceCount = 0; // guarded by the list lock
    int m_AssetBundleInstanceID = 0;
    uint32_t m_ExpectedCRC = 0;
    std::atomic<bool> m_EnoughLevels{false};
    std::atomic<bool> m_HeaderConsumed{false};
    std::atomic<bool> m_QuitRequested{false};
    std::atomic<bool> m_DownloadComplete{false};
    std::atomic<bool> m_Finished{false};
    std::atomic<bool> m_Error{false};
    std::string m_ErrorText;
    WebStreamHeader m_Header;
    FileStreamFactory m_Factory;
    Thread m_Worker;
    bool m_WorkerRunsInFinish = false;
    std::unique_ptr<FileStream> m_FileStream; // created and replaced under the list lock
    StreamBlockQueue m_Queue;
    Mutex m_QueueMutex;
    // Counts what the worker waits for (a full block, the last bytes, quitting), so that its poll
    // ends as soon as there is work.
    std::mutex m_WorkMutex;
    std::condition_variable m_WorkArrived;
    uint64_t m_WorkCount = 0;
    void SignalWork();
};

// The lock that guards the list of active downloads, reference counts and file-stream creation.
Mutex& WebStreamListLock();
// Once per frame from the player loop: registers arrived files of every active download.
void UpdateWebStreamsForPlayerLoop();
// Engine shutdown: stops every active download's worker and empties the list.
void ShutdownWebStreams();
// Fuzzing: downloads made from now on start no thread; their worker's work runs in
// FinishAndRegister on the calling thread, so all bytes must have been fed by then, in no more than
// the in-flight limit of blocks.
void SetWebStreamWorkersRunInFinish(bool inFinish);
// Frees the spare blocks of the block pool.
void ShutdownStreamBlockPool();
size_t StreamBlockPoolSpareCount();
// The stream a header asks for: in the download cache under cacheName, in memory when it is empty
// (the factory downloads use by default).
std::unique_ptr<FileStream> CreateFileStreamForHeader(const WebStreamHeader& header,
                                                      const std::string& cacheName, int cacheVersion);
