// Compute shader data: the kernel tables and constant layout built at awake, their release, the
// serialized form read back equal, and data past the tables' limits kept as data only.

#include "Runtime/ObjectModel/Serialize/BinaryReadTransfer.h"
#include "Runtime/ObjectModel/Serialize/CacherRead.h"
#include "Runtime/ShaderNames/FastPropertyName.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "tests/Shaders/ObjectBytes.h"
#include "tests/Shaders/PassTestDevice.h"
#include "tests/Shaders/ShaderDeviceTest.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace
{
using Fragmora::PropertyID;

// Counts what the shader asks of the device.
class ComputeCountingDevice final : public ovrintest::ArgumentLogDevice
{
public:
    // Logs the byte size of the code, so a kernel with three bytes reads "CreateComputeProgram 3".
    // The null handle it returns does not stop the kernel tables from being built, as the first
    // test counts one table.
    ComputeProgramHandle CreateComputeProgram(const uint8_t*, size_t size) override
    {
        Args("CreateComputeProgram", size);
        return nullptr;
    }
    void DestroyComputeProgram(ComputeProgramHandle& program) override
    {
        Args("DestroyComputeProgram");
        // The handle is passed by reference and cleared here, so the caller's copy no longer names
        // a program.
        program = nullptr;
    }
    void CreateComputeConstantBuffers(int count, const uint32_t*, ComputeBufferHandle*) override
    {
        // Just the count is logged; the sizes and the handle array are left untouched.
        Args("CreateComputeConstantBuffers", count);
    }
    void DestroyComputeConstantBuffers(int count, ComputeBufferHandle*) override
    {
        Args("DestroyComputeConstantBuffers", count);
    }
};

// Runs each test with one new ComputeShader on the counting device. Tests fill the public lists by
// hand or from bytes, call AfterLoad, and then compare the built tables and the device log.
class ComputeShaderTest : public ShaderDeviceTest<ComputeCountingDevice>
{
protected:
    void SetUp() override
    {
        // The engine starts first, then the base fixture, and the shader is created last.
        ovrintest::StartEngineForTests();
        ShaderDeviceTest::SetUp();
        m_Shader = CreateObjectFromCode<ComputeShader>();
    }
    void TearDown() override
    {
        // The reverse of SetUp: the shader goes before the base fixture is torn down.
        Object::DeleteObject(m_Shader);
        ShaderDeviceTest::TearDown();
    }
    // Sets the name and size alone. Both helpers are static so that the captureless lambdas in the
    // limits test can call them.
    static ComputeShaderCB Buffer(const char* name, int32_t size)
    {
        ComputeShaderCB buffer;
        buffer.name = PropertyID(name);
        buffer.byteSize = size;
        return buffer;
    }
    static ComputeShaderResource Resource(const char* name, int32_t bindPoint) { return {PropertyID(name), bindPoint}; }

    ComputeShader* m_Shader = nullptr;
};

TEST_F(ComputeShaderTest, AwakeLaysOutTheConstantBuffersAndEachKernelsBindings)
{
    // The sizes 16, 64 and 4 put the buffers at offsets 0, 16 and 80, 84 bytes in all.
    m_Shader->constantBuffers = {Buffer("CBA", 16), Buffer("CBB", 64), Buffer("CBC", 4)};
    ComputeShaderKernel kernel;
    kernel.name = PropertyID("CSMain");
    // A kernel refers to constant buffers by name. The order differs from the shader's list and
    // one name matches nothing, so a table filled in the kernel's order would fail the checks on
    // slots 0 to 3.
    kernel.cbs = {Resource("CBC", 7), Resource("CBA", 5), Resource("Unknown", 9)};
    kernel.textures = {Resource("_Tex", 3)};
    kernel.builtinSamplers = {{3, 2}};
    kernel.outBuffers = {Resource("Result", 1)};
    kernel.code = {1, 2, 3};
    m_Shader->kernels = {kernel};
    // Drops the calls logged up to here, so the list below holds those of AfterLoad alone.
    m_Device.log.clear();
    m_Shader->AfterLoad(0);

    EXPECT_EQ(m_Shader->GetConstantData(), std::vector<uint8_t>(84, 0));
    EXPECT_EQ(m_Shader->GetConstantBufferOffset(1), 16u);
    EXPECT_EQ(m_Shader->GetConstantBufferOffset(2), 80u);
    ASSERT_EQ(m_Shader->GetKernelTableCount(), 1);
    const ComputeKernelBindings& table = m_Shader->GetKernelTable(0);
    EXPECT_EQ(table.constantBufferBindPoints[0], 5) << "at the buffer's own index";
    EXPECT_EQ(table.constantBufferBindPoints[1], -1);
    EXPECT_EQ(table.constantBufferBindPoints[2], 7);
    EXPECT_EQ(table.constantBufferBindPoints[3], -1);
    EXPECT_EQ(table.textureBindPoints[0], 3);
    // The sampler pair {3, 2} is packed into one integer, the first value in the high 16 bits and
    // the bind point in the low 16: 3 * 65536 + 2 = 196610.
    EXPECT_EQ(table.builtinSamplers[0], (3 << 16) | 2);
    EXPECT_EQ(table.outBufferBindPoints[0], 1);
    // The release comes before the build. There were no kernels yet, so no program is destroyed,
    // while the constant buffers are released with a count of 0. Then the program is created, and
    // after it the three buffers.
    EXPECT_EQ(m_Device.log, (std::vector<std::string>{"DestroyComputeConstantBuffers 0", "CreateComputeProgram 3",
                                                      "CreateComputeConstantBuffers 3"}))
        << "the empty device data of its creation goes first";

    // A second awake releases the first device data before building again.
    m_Device.log.clear();
    m_Shader->AfterLoad(0);
    EXPECT_EQ(m_Device.log, (std::vector<std::string>{"DestroyComputeProgram", "DestroyComputeConstantBuffers 3",
                                                      "CreateComputeProgram 3", "CreateComputeConstantBuffers 3"}));
}

TEST_F(ComputeShaderTest, DataPastTheTablesLimitsIsKeptWithoutDeviceData)
{
    struct Case
    {
        const char* what;
        // A plain function pointer, so each maker works on the shader it is given and captures
        // nothing.
        void (*make)(ComputeShader&);
    } cases[] = {
        {"17 constant buffers", [](ComputeShader& s) { s.constantBuffers.assign(17, Buffer("CB", 16)); }},
        {"a negative size", [](ComputeShader& s) { s.constantBuffers = {Buffer("CB", 16), Buffer("CBN", -16)}; }},
        {"an overflowing total",
         [](ComputeShader& s) { s.constantBuffers = {Buffer("CB", INT32_MAX), Buffer("CB2", INT32_MAX)}; }},
        {"a buffer past 64 KiB", [](ComputeShader& s) { s.constantBuffers = {Buffer("CB", 65537)}; }},
        {"1.7 GB in one buffer", [](ComputeShader& s) { s.constantBuffers = {Buffer("CB", 1700000000)}; }},
        {"17 textures of a kernel",
         [](ComputeShader& s) {
             // The constant buffers stay empty here, so the refusal can come from nothing but the
             // count of textures.
             ComputeShaderKernel kernel;
             kernel.textures.assign(17, Resource("_Tex", 0));
             s.kernels = {kernel};
         }},
        {"17 output buffers of a kernel",
         [](ComputeShader& s) {
             ComputeShaderKernel kernel;
             kernel.outBuffers.assign(17, Resource("Out", 0));
             s.kernels = {kernel};
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A maker sets one of the two lists, so both are emptied first or the data of the previous
        // case would stay in the other.
        m_Shader->kernels.clear();
        m_Shader->constantBuffers.clear();
        c.make(*m_Shader);
        // Taken before AfterLoad, to prove afterwards that the refusal did not trim the lists.
        const size_t kernels = m_Shader->kernels.size(), buffers = m_Shader->constantBuffers.size();
        m_Device.log.clear();
        // A new capture for each case, so the expected count is one message and not a running
        // total.
        ovrintest::LogCapture capture;
        m_Shader->AfterLoad(0);
        EXPECT_EQ(capture.CountMessagesContaining("no device data is made"), 1u);
        EXPECT_EQ(m_Shader->GetKernelTableCount(), 0);
        EXPECT_TRUE(m_Shader->GetConstantData().empty());
        // Releasing earlier device data is allowed and may be logged; what must not appear is a
        // call whose name starts with "Create".
        EXPECT_EQ(std::count_if(m_Device.log.begin(), m_Device.log.end(),
                                [](const std::string& call) { return call.rfind("Create", 0) == 0; }),
                  0);
        EXPECT_EQ(m_Shader->kernels.size(), kernels) << "the asset keeps its data";
        EXPECT_EQ(m_Shader->constantBuffers.size(), buffers);
    }

    // Sixteen of each is within the tables, 64 KiB within a buffer; nothing at all asks for zero buffers.
    m_Shader->kernels.clear();
    // 65536 is the largest size accepted for one buffer, next to the 65537 refused above. Coming
    // after the refused cases, it also shows that the same shader can be loaded again with good
    // data.
    m_Shader->constantBuffers.assign(1, Buffer("CB", 65536));
    m_Shader->AfterLoad(0);
    EXPECT_EQ(m_Shader->GetConstantData().size(), 65536u);
    // Sixteen buffers of 16 bytes give 256 bytes of constant data, next to the seventeen refused
    // above.
    m_Shader->constantBuffers.assign(16, Buffer("CB", 16));
    m_Shader->AfterLoad(0);
    EXPECT_EQ(m_Shader->GetConstantData().size(), 256u);
    m_Shader->constantBuffers.clear();
    m_Device.log.clear();
    m_Shader->AfterLoad(0);
    // Empty lists are not an error: the device is still asked for constant buffers, with a count
    // of zero, as the last call of the awake.
    EXPECT_EQ(m_Device.log.back(), "CreateComputeConstantBuffers 0");
    EXPECT_TRUE(m_Shader->GetConstantData().empty());
}

// A fuzzer's 20 bytes: an empty name, no kernels, one constant buffer with an empty name and a stored
// size of 1.7 GB, and the end. The size is refused before its block is allocated.
TEST_F(ComputeShaderTest, TwentyBytesClaimingA17GBConstantBufferAllocateNothing)
{
    const uint8_t bytes[20] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x55, 0x54, 0x65};
    // Made before the read, so it covers messages from both the read and the awake.
    ovrintest::LogCapture capture;
    {
        // The reader lives in its own block, so it is gone before AfterLoad runs on the data it
        // filled.
        MemoryCacheReader cacher(bytes, sizeof bytes);
        BinaryReadTransfer transfer(0);
        transfer.GetCachedReader().InitRead(cacher, 0, sizeof bytes);
        m_Shader->VirtualTransfer(transfer);
    }
    ASSERT_EQ(m_Shader->constantBuffers.size(), 1u);
    // The last four bytes, low byte first, form 0x65545500, which is the 1700025600 in the message
    // below. The read keeps the value as it stands; the refusal comes in AfterLoad. The number is
    // positive and fits 32 bits, so a check for negative sizes alone would let it through.
    EXPECT_EQ(m_Shader->constantBuffers[0].byteSize, 0x65545500);
    m_Device.log.clear();
    m_Shader->AfterLoad(0);
    EXPECT_EQ(capture.CountMessagesContaining("a constant buffer of 1700025600 bytes"), 1u);
    EXPECT_TRUE(m_Shader->GetConstantData().empty());
    EXPECT_EQ(m_Shader->GetKernelTableCount(), 0);
    EXPECT_EQ(std::count_if(m_Device.log.begin(), m_Device.log.end(),
                            [](const std::string& call) { return call.rfind("Create", 0) == 0; }),
              0);
}

TEST_F(ComputeShaderTest, TheSerializedFormReadsBackEqual)
{
    ComputeShaderKernel kernel;
    kernel.name = PropertyID("CSMain");
    kernel.cbs = {Resource("Params", 0)};
    kernel.builtinSamplers = {{1, 4}};
    kernel.inBuffers = {Resource("Input", 2)};
    // Five bytes, not a multiple of four, so the check on the total size below shows that the
    // written form is padded.
    kernel.code = {9, 8, 7, 6, 5};
    m_Shader->kernels = {kernel};
    ComputeShaderCB buffer = Buffer("Params", 32);
    // The last number, 4, is the column count that is read back at the end.
    buffer.params = {{PropertyID("_Scale"), 0, 16, 1, 1, 4}};
    m_Shader->constantBuffers = {buffer};

    const std::vector<uint8_t> bytes = ovrintest::WriteObjectBytes(*m_Shader);
    EXPECT_EQ(bytes.size() % 4, 0u);
    // A second, new object takes the data, so nothing left in m_Shader can make the comparison
    // pass.
    ComputeShader* read = CreateObjectFromCode<ComputeShader>();
    {
        MemoryCacheReader cacher(bytes.data(), bytes.size());
        BinaryReadTransfer transfer(0);
        transfer.GetCachedReader().InitRead(cacher, 0, bytes.size());
        read->VirtualTransfer(transfer);
        // The reader must stop exactly at the end of the bytes. A field skipped or read twice, or
        // padding treated differently by writer and reader, would move this position.
        EXPECT_EQ(transfer.GetCachedReader().End(), bytes.size());
    }
    ASSERT_EQ(read->kernels.size(), 1u);
    const ComputeShaderKernel& back = read->kernels[0];
    EXPECT_EQ(back.name, kernel.name);
    EXPECT_EQ(back.code, kernel.code);
    EXPECT_EQ(back.cbs[0].name, PropertyID("Params"));
    // The pair was {1, 4}; the bind point is its second value.
    EXPECT_EQ(back.builtinSamplers[0].bindPoint, 4);
    EXPECT_EQ(back.inBuffers[0].bindPoint, 2);
    ASSERT_EQ(read->constantBuffers.size(), 1u);
    EXPECT_EQ(read->constantBuffers[0].byteSize, 32);
    ASSERT_EQ(read->constantBuffers[0].params.size(), 1u);
    EXPECT_EQ(read->constantBuffers[0].params[0].name, PropertyID("_Scale"));
    EXPECT_EQ(read->constantBuffers[0].params[0].colCount, 4);
    // TearDown deletes m_Shader alone, so this second object is deleted here.
    Object::DeleteObject(read);
}
}
