DE  swTwTGC
P0 A C G T
1 1 2 3 4
2 4 3 2 1
XX
//
P0 A C G T
1 1 2 3 4
//
