#pragma once
// The sample level's procedural material (the writer's procedural option), shared by the writer,
// which places it, and the sample's script, which traces it.

// "Bricks Quad", a quad of "Bricks" (a procedural material drawn by "Unlit/Texture", unlit and out of
// the fog), stands upright on the camera's axis: its centre is the middle of the screen. The
// material is time-driven and cached (loading behaviour 4): its one output, "Bricks Diffuse", is
// two rows of one brick each whose mortar's grey follows "$time" (a quarter of it, up to 1 at 4 s),
// taking "$time" at most every kSampleBricksRateMs. Its "ProceduralTrace" logs each output as it
// arrives.
inline constexpr const char* kSampleBricksPackage = R"(input $outputsize int2 7 7
input $time float1 0
node wall bricks : 2 1 0.25 2.4 0.8 0.4 4 $time $time $time 4
node shown levels wall : 0 4 1 0 1
output diffuse shown id 1
)";
inline constexpr float kSampleBricksQuadPosition[3] = {0.0f, 0.6f, 1.5f};
inline constexpr float kSampleBricksQuadSize = 1.2f;
inline constexpr int kSampleBricksRateMs = 100;
inline constexpr int kSampleBricksSizeLog2 = 7;
// The bricks' colour, and the mortar's grey at a "$time" (both after the package's levels).
inline constexpr float kSampleBrickColor[3] = {0.6f, 0.2f, 0.1f};
inline constexpr float SampleMortarGrey(float time)
{
    return time <= 0.0f ? 0.0f : (time >= 4.0f ? 1.0f : time / 4.0f);
}
