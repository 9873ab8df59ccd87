// The resources library carries only embedded files (":/vk6/HexData1.bin", ":/vk6/Sound_ring5.wav",
// ":/vk6/Sound_alarm1.wav"); this unit gives the static library a body.
namespace vk6_resources {
int anchor = 0;
}
