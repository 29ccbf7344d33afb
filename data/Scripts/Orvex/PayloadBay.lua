-- The whole payload-bay job on Scenarios/Orvex/PayloadBay.scn: open the bay and release the payload
-- from its latches (PayloadBayOpen.lua), take it out of the bay with the arm and let it go above the
-- bay (PayloadBayArm.lua), then capture it again, berth and latch it (PayloadBayBerth.lua). Each part
-- is run as a function of this script, so that its waits may yield.
assert(loadfile("Scripts/Orvex/PayloadBayOpen.lua"))()
assert(loadfile("Scripts/Orvex/PayloadBayArm.lua"))()
assert(loadfile("Scripts/Orvex/PayloadBayBerth.lua"))()
