[list]
File1=a
